#pragma once

#include "ui/SelfPaintedButton.h"

#include <functional>

// The transparent strip along the top of a page, holding the gear button. The controller
// sets onGearClicked (on the products page) to open the settings panel.
class Header : public juce::Component
{
public:
    // A dark rounded square showing `image` at 16 x 16 with a 4-pixel border; the image
    // fades a little under the pointer. The owner sets `image`.
    class roundImageButton : public HoverLookButton<juce::ImageButton>
    {
    public:
        roundImageButton();
        ~roundImageButton() override;

        juce::Image image;

    protected:
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (roundImageButton)
    };

    Header();
    ~Header() override;

    void resized() override;

    roundImageButton gearButton;

    // Called with the gear button when it is clicked; a click does nothing while it is empty.
    std::function<void (juce::Component*)> onGearClicked;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
