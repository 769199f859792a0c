#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// "Installing <n> products" with trailing dots that cycle while its timer runs. The owner
// keeps `count`, starts the timer (333 ms) with the first install and stops it after the
// last, and calls update() after changing `count`.
class AnimatedLabel : public juce::Label,
                      public juce::Timer
{
public:
    AnimatedLabel();
    ~AnimatedLabel() override;

    void update();

    int count = 0;
    int dots = 0;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedLabel)
};
