#pragma once

#include "ui/Header.h"

#include <functional>

// The base of the application's full-window pages: a header strip with the gear button, a
// busy spinner the controller shows while a request runs, and a hook that runs once the
// page is really on screen after the controller switched to it.
class MarnPage : public juce::Component
{
public:
    // Twelve bars round a centre, the brightest one stepping clockwise every 100 ms. Clicks
    // inside its square are swallowed.
    class Spinner : public juce::Component,
                    public juce::Timer
    {
    public:
        Spinner();

        void paint (juce::Graphics& g) override;
        void timerCallback() override;

        juce::Colour colour { juce::Colours::white };
    };

    // Calls `callback` on every tick.
    class VisibilityTimer : public juce::Timer
    {
    public:
        ~VisibilityTimer() override;
        void timerCallback() override;

        std::function<void()> callback;
    };

    MarnPage();
    ~MarnPage() override;

    void resized() override;

    // Runs once the page is showing, after willBecomeVisible; empty here.
    virtual void didBecomeVisible();

    // true: the spinner goes on top of the page and animates; false: it stops and leaves.
    virtual void setSpinnerVisible (bool visible);

    // Called by the controller right after it added the page: starts a 100 ms poll that calls
    // didBecomeVisible once the page is showing.
    void willBecomeVisible();

    Spinner spinner;
    Header header;

private:
    // The page owns its pending polls, so none can tick after the page is gone.
    juce::OwnedArray<VisibilityTimer> visibilityTimers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarnPage)
};
