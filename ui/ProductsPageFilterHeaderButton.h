#pragma once

#include "ui/ProductsPage.h"
#include "ui/SelfPaintedButton.h"

// A small coloured quick-jump button of the filter header; the header sets its caption and
// its colours for the normal, hovered and pressed looks.
class ProductsPage::FilterHeaderButton : public PressLookButton<juce::TextButton>
{
public:
    FilterHeaderButton();
    ~FilterHeaderButton() override;

    juce::String caption;
    juce::Colour normalColour;
    juce::Colour hoverColour;
    juce::Colour pressedColour;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterHeaderButton)
};
