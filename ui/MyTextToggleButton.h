#pragma once

#include "ui/SelfPaintedButton.h"

// A filled, rounded text button with an on state of its own (`toggled`), in a tab look or a
// plain look. The owner sets `toggled`; the button never toggles itself.
class MyTextToggleButton : public PressLookButton<juce::TextButton>
{
public:
    MyTextToggleButton();
    ~MyTextToggleButton() override;

    bool toggled = false;
    juce::String caption;
    bool tabStyle = false;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTextToggleButton)
};
