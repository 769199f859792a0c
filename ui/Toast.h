#pragma once

#include "ui/MyToggleButton.h"

#include <functional>
#include <memory>

// The application's message box: a green box laid over a parent component, never a window
// of its own. A transient notice (showToast) stays 3 s, fades out over 1 s and deletes
// itself. A box with buttons (showBoxWithButtons, showTermsAndPrivacy) lies over a layer that
// swallows the parent's clicks, reports the chosen button once through onResult and deletes
// itself. Nobody else owns a toast; the code that opens one keeps no pointer beyond setting
// onResult and adjusting the returned box. A toast goes with its parent when the parent is
// deleted first.
class Toast : public juce::Component,
              public juce::Timer,
              private juce::ComponentListener
{
public:
    Toast (juce::String title, juce::String message, juce::String caption1, juce::String caption2);
    Toast (juce::String title, juce::String message, juce::String caption1, juce::String caption2,
           int width, int height);
    ~Toast() override;

    void init (juce::String title, juce::String message, juce::String caption1, juce::String caption2);

    static void showToast (juce::String title, juce::String message, juce::Component* parent);
    static Toast* showBoxWithButtons (juce::String title, juce::String message,
                                      juce::String button1, juce::String button2, juce::Component* parent);
    static Toast* showBoxWithButtons (juce::String title, juce::String message,
                                      juce::String button1, juce::String button2, juce::Component* parent,
                                      int width, int height);
    static Toast* showTermsAndPrivacy (juce::Component* parent);

    // True while some toast has claimed the drop shadow; a toast built meanwhile draws none.
    static bool dropShadowShowing;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // 1 for the first button, 2 for the second; in the terms box the second button gives 1
    // when "Yes, I accept" is ticked. Called at most once; a transient notice never calls it.
    std::function<void (int)> onResult;

    juce::String title;
    juce::String message;
    int boxWidth = 270;
    int boxHeight = 140;
    int timerHz = 30;
    int ticks = 0;
    bool autoDismiss = false;
    juce::Component blocker;
    std::unique_ptr<MyToggleButton> button1;
    std::unique_ptr<MyToggleButton> button2;
    float fontHeight = 14.0f;
    bool showsLink = false;
    std::unique_ptr<juce::ToggleButton> tickBox;
    int shadowSize = 60;
    bool drawsShadow = false;
    int margin = 30;

private:
    int boxInset() const { return shadowSize + margin; }
    std::unique_ptr<MyToggleButton> makeButton (const juce::String& caption, juce::Rectangle<int> bounds, int result);
    void showOn (juce::Component& parent, bool blocksParent);
    void placeInParent();
    void answer (int result);

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    // Set by the first answer: the box waits hidden for its deletion and takes no second one.
    bool answered = false;
    juce::Component::SafePointer<juce::Component> parentWatched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toast)
};
