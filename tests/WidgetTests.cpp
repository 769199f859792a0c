/*
 * Exercises the self-drawn widgets without a window: the embedded fonts and shared styles, buttons
 * deleted by their own click, the toggle button's pressed look and alpha, where image buttons
 * place their image, the animated label's text and timer, and the tab button's fill. Mouse input
 * and pixel reads go through UiTestSupport. Each table row builds a fresh widget, except in the
 * label test, where one label runs through every row.
 */
#include "UiTestSupport.h"

#include "ui/AnimatedLabel.h"
#include "ui/CustomFont.h"
#include "ui/Header.h"
#include "ui/MarnCAUI.h"
#include "ui/MyTextToggleButton.h"
#include "ui/MyToggleButton.h"
#include "ui/borderImageButton.h"

#include <gtest/gtest.h>

TEST (Widgets, FontsAreTheEmbeddedFacesOrTheDefault)
{
    struct Case { int type; juce::String typeface; juce::String style; float height; };
    const Case cases[] = {
        { fontRegular,  "Inter", "Regular",  14.0f },
        { fontSemiBold, "Inter", "Semi Bold", 14.0f },
        { fontLight,    "Inter", "Light",    14.0f },
        { fontBold,     "Inter", "Bold",     14.0f },
        { 7, juce::Font::getDefaultSansSerifFontName(), "Regular", 12.0f },
    };

    for (const auto& c : cases)
    {
        const auto& font = getCustomFont (static_cast<customFontType> (c.type));
        EXPECT_EQ (font.getTypefaceName(), c.typeface) << c.type;
        EXPECT_EQ (font.getTypefaceStyle(), c.style) << c.type;
        EXPECT_EQ (font.getHeight(), c.height) << c.type;
    }

    // Comparing addresses checks that getCustomFont returns a reference to one stored font per
    // face, not a new font on each call.
    EXPECT_EQ (&getCustomFont (fontBold), &getCustomFont (fontBold)) << "one shared font per face";
    EXPECT_EQ (MarnCAUI::Fonts::plain16().getHeight(), 16.0f);
    EXPECT_EQ (MarnCAUI::Fonts::plain16().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (MarnCAUI::Colours::darkGrey(), juce::Colour (0xff7594b6));
}

// Every self-painted button survives a handler that deletes it inside its own click: the
// code after the base mouse handling must not touch the deleted button.
TEST (Widgets, ButtonsMayBeDeletedByTheirOwnClick)
{
    // Each maker returns a raw pointer because a juce::Component parent does not delete its
    // children. The handler's delete is the only release.
    const std::function<juce::Button*()> makers[] = {
        [] { return new MyToggleButton ("OK"); },
        [] { return new MyTextToggleButton(); },
        [] { return new borderImageButton(); },
        [] { return new Header::roundImageButton(); },
    };

    for (size_t i = 0; i < std::size (makers); ++i)
    {
        juce::Component parent;
        parent.setSize (100, 100);
        auto* button = makers[i]();
        button->setBounds (10, 10, 40, 24);
        parent.addAndMakeVisible (button);

        int clicks = 0;
        // The SafePointer becomes null when the button is deleted. This lets the test confirm the
        // deletion without touching freed memory.
        juce::Component::SafePointer<juce::Component> watch (button);
        button->onClick = [&clicks, button] { ++clicks; delete button; };

        UiTestSupport::press (*button, { 5, 5 });
        UiTestSupport::release (*button, { 5, 5 });

        EXPECT_EQ (clicks, 1) << i;
        EXPECT_EQ (watch.getComponent(), nullptr) << i;
    }
}

TEST (Widgets, PressLookFollowsTheMouseButton)
{
    MyToggleButton button ("Install");
    button.setBounds (0, 0, 80, 24);
    button.setVisible (true);

    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    UiTestSupport::press (button, { 5, 5 });
    // pressed is set on mouse-down itself. The click fires only on release.
    EXPECT_TRUE (button.pressed);
    UiTestSupport::release (button, { 5, 5 });
    EXPECT_FALSE (button.pressed);
    EXPECT_EQ (clicks, 1);
}

// The whole button dims when it or an ancestor is disabled, less so while pressed.
TEST (Widgets, ToggleButtonAlphaFollowsItsState)
{
    struct Case { bool parentEnabled; bool enabled; bool pressed; float alpha; };
    const Case cases[] = {
        { true,  true,  false, 1.0f },
        { true,  true,  true,  0.7f },
        { true,  false, false, 0.4f },
        { true,  false, true,  0.4f },
        { false, true,  true,  0.4f },
    };

    for (const auto& c : cases)
    {
        juce::Component panel;
        panel.setSize (100, 40);
        MyToggleButton button ("Done");
        button.setBounds (0, 0, 100, 24);
        panel.addAndMakeVisible (button);
        panel.setEnabled (c.parentEnabled);
        button.setEnabled (c.enabled);
        button.pressed = c.pressed;

        // Alpha is read only after the panel is painted into a snapshot, so the test expects the
        // button to set its alpha while painting.
        panel.createComponentSnapshot (panel.getLocalBounds());
        EXPECT_NEAR (button.getAlpha(), c.alpha, 0.003f) << c.parentEnabled << c.enabled << c.pressed;
    }
}

// The image buttons draw their image at a fixed size and place: the header's gear at
// 16 x 16 from (4, 4), the border button at half its pixel size, centred.
TEST (Widgets, ImageButtonsPlaceTheirImage)
{
    struct Case
    {
        std::function<juce::Button*(juce::Image)> make;
        int width, height;
        int imageWidth, imageHeight;
        juce::Rectangle<int> drawn;
    };

    // For the border button, half of 36 x 30 is 18 x 15, centred in 38 x 31 at ((38 - 18) / 2, (31
    // - 15) / 2) = (10, 8). The round button draws 16 x 16 whatever its image's size.
    const Case cases[] = {
        { [] (juce::Image i) { auto* b = new Header::roundImageButton(); b->image = i; return b; },
          24, 24, 31, 31, { 4, 4, 16, 16 } },
        { [] (juce::Image i) { auto* b = new borderImageButton(); b->image = i; return b; },
          38, 31, 36, 30, { 10, 8, 18, 15 } },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, c.imageWidth, c.imageHeight, false);
        image.clear (image.getBounds(), juce::Colours::red);

        std::unique_ptr<juce::Button> button (c.make (image));
        button->setBounds (0, 0, c.width, c.height);
        const auto snapshot = button->createComponentSnapshot (button->getLocalBounds(), false);

        // The bottom-right corner of a Rectangle is exclusive, so the last drawn pixel is one step
        // back from it. The pixel at that corner, like the one just before the top-left, must be
        // outside the drawing.
        const auto inside = { c.drawn.getTopLeft(), c.drawn.getBottomRight() - juce::Point<int> (1, 1) };
        const auto outside = { c.drawn.getTopLeft() - juce::Point<int> (1, 1), c.drawn.getBottomRight() };

        for (auto p : inside)
            EXPECT_EQ (snapshot.getPixelAt (p.x, p.y), juce::Colours::red) << p.toString();

        for (auto p : outside)
            EXPECT_NE (snapshot.getPixelAt (p.x, p.y), juce::Colours::red) << p.toString();
    }
}

TEST (Widgets, AnimatedLabelCountsAndCyclesItsDots)
{
    struct Case { int count; int dots; juce::String text; };
    // Only a count of exactly one drops the number and the plural. Any other count, zero and
    // negatives included, is printed, followed by as many dots as dots holds.
    const Case cases[] = {
        { 1, 0, "Installing product" },
        { 0, 0, "Installing 0 products" },
        { 3, 2, "Installing 3 products.." },
        { -1, 3, "Installing -1 products..." },
    };

    AnimatedLabel label;

    for (const auto& c : cases)
    {
        label.count = c.count;
        label.dots = c.dots;
        label.update();
        EXPECT_EQ (label.getText(), c.text);
    }

    label.count = 2;
    label.dots = 0;
    juce::StringArray seen;

    for (int tick = 0; tick < 5; ++tick)
    {
        // timerCallback is public on juce::Timer, so calling it through that base reaches the
        // label's override. Each tick adds a dot, and after three dots the count wraps back to
        // none.
        static_cast<juce::Timer&> (label).timerCallback();
        seen.add (label.getText());
    }

    EXPECT_EQ (seen.joinIntoString ("|"),
               "Installing 2 products.|Installing 2 products..|Installing 2 products...|Installing 2 products|Installing 2 products.");
}

TEST (Widgets, TabButtonColoursFollowStyleAndState)
{
    struct Case { bool tabStyle; bool toggled; juce::uint32 fill; };
    const Case cases[] = {
        { true,  true,  0xff091c2a },
        { true,  false, 0xff192b38 },
        { false, true,  0xff091c2a },
        { false, false, 0xff89939a },
    };

    for (const auto& c : cases)
    {
        MyTextToggleButton button;
        button.tabStyle = c.tabStyle;
        button.toggled = c.toggled;
        button.setBounds (0, 0, 80, 24);
        // A toggled button gets the same fill in either style. Only untoggled buttons differ by
        // style.
        EXPECT_EQ (UiTestSupport::pixelOf (button, { 40, 2 }), juce::Colour (c.fill)) << c.tabStyle << c.toggled;
    }
}
