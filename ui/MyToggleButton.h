#pragma once

#include "ui/SelfPaintedButton.h"

// A rounded button with a caption, filled or outlined, that paints itself from its fields.
// The owner sets the fields directly; `filled` doubles as the on state of toggle-like uses.
class MyToggleButton : public PressLookButton<juce::ImageButton>
{
public:
    MyToggleButton();
    explicit MyToggleButton (juce::String text);
    ~MyToggleButton() override;

    // The filled look of an action button: caption, fill and caption colours, regular face.
    void setFilledLook (const juce::String& caption, juce::Colour fill, juce::Colour captionColour);

    juce::String text;
    bool filled = false;
    float cornerSize = 3.5f;
    juce::Colour textColourOutlined { 0xffe0e6ea };
    juce::Colour shapeColour { 0xffe0e6ea };
    juce::Colour textColourFilled { 0xff3d4d58 };
    juce::Font font;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyToggleButton)
};
