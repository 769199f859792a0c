#pragma once

#include "ui/SelfPaintedButton.h"

// A grey rounded button showing `image` at half its pixel size, centred; the image fades
// under the pointer. The owner sets `image` (the ImageButton image slots stay unused).
class borderImageButton : public HoverLookButton<juce::ImageButton>
{
public:
    borderImageButton();
    ~borderImageButton() override;

    juce::Image image;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (borderImageButton)
};
