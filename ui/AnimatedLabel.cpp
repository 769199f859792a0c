/*
 * Builds the label text from count and dots: count 2 with dots 3 gives "Installing 2 products...".
 * Each timer tick steps dots through 0, 1, 2, 3 and back to 0.
 */
#include "ui/AnimatedLabel.h"

AnimatedLabel::AnimatedLabel() = default;

AnimatedLabel::~AnimatedLabel() = default;

void AnimatedLabel::update()
{
    juce::String text ("Installing ");
    text << (count == 1 ? juce::String ("product") : juce::String (count) + " products");
    text << juce::String::repeatedString (".", dots);

    setText (text, juce::dontSendNotification);
    repaint();
}

void AnimatedLabel::timerCallback()
{
    dots = dots < 3 ? dots + 1 : 0;
    update();
}
