#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The small dark popup that shows a product's release notes over the products page. The notes
// are plain text in which one to three '#' start a heading that runs to the end of its line.
// The page owns the popup while it is shown; it has no close button of its own.
class ReleaseNotesComponent : public juce::Component
{
public:
    explicit ReleaseNotesComponent (juce::String notes);
    ~ReleaseNotesComponent() override;

    void paint (juce::Graphics& g) override;

    // A stretch of the shown text and the font height it is drawn at.
    struct Run
    {
        juce::String text;
        float height = 13.0f;

        bool operator== (const Run& other) const { return text == other.text && height == other.height; }
    };

    // The text as the popup shows it: a line holding a single blank, then the notes with the
    // heading marks taken out and their lines at the heading sizes (22, 19 and 16 for one, two
    // and three marks; more marks make no heading).
    static std::vector<Run> runsOf (const juce::String& notes);

    int popupWidth = 300;
    juce::String notes;   // consumed when the text is built
    juce::TextEditor textEditor;
    juce::Label titleLabel;
    juce::Colour backgroundColour { 0xff31414c };
    juce::Colour textColour { 0xffd0d0d0 };

private:
    void buildText();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleaseNotesComponent)
};
