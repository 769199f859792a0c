#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The mouse bookkeeping shared by the self-painted buttons: `hovered` follows the pointer,
// `pressed` (for the buttons with a press look) follows the mouse button, and every change
// repaints. The base button's handling runs first; a click it fires may delete the button
// (a box closing itself, a panel closing), so nothing of the button is touched afterwards
// unless it still exists.

template <typename ButtonBase>
class HoverLookButton : public ButtonBase
{
public:
    bool hovered = false;

    void mouseEnter (const juce::MouseEvent& e) override
    {
        ButtonBase::mouseEnter (e);
        hovered = true;
        this->repaint();
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        ButtonBase::mouseExit (e);
        hovered = false;
        this->repaint();
    }
};

template <typename ButtonBase>
class PressLookButton : public HoverLookButton<ButtonBase>
{
public:
    bool pressed = false;

    void mouseDown (const juce::MouseEvent& e) override
    {
        juce::Component::SafePointer<juce::Component> self (this);
        ButtonBase::mouseDown (e);  // fires the click itself when set to trigger on mouse-down

        if (self != nullptr)
            setPressed (true);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        juce::Component::SafePointer<juce::Component> self (this);
        ButtonBase::mouseUp (e);  // fires the click

        if (self != nullptr)
            setPressed (false);
    }

private:
    void setPressed (bool isPressed)
    {
        pressed = isPressed;
        this->repaint();
    }
};
