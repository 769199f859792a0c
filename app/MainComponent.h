#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's controller and the only content component of the main window.
class MainComponent : public juce::Component,
                      private juce::Timer
{
public:
    MainComponent();
    ~MainComponent() override;

    // The start-up sequence; the main window runs it once, right after construction.
    bool initialize (juce::String token, juce::String version, juce::String build);

    // Login with a one-time code handed over through the URL scheme.
    void openWithEmailAndCode (juce::String email, juce::String code);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
