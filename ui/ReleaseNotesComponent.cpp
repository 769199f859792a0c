/*
 * Shows a release-notes popup: a fixed title label above a read-only text editor whose content is
 * built later. The constructor sets up the label and queues buildText on the message loop through
 * a SafePointer, so a popup deleted before that runs builds nothing. runsOf splits the raw notes
 * into runs of text, each with a font height. buildText styles the editor and inserts each run at
 * its own height, then empties notes, so the text is built once.
 */
#include "ui/ReleaseNotesComponent.h"

#include "ui/CustomFont.h"

ReleaseNotesComponent::ReleaseNotesComponent (juce::String releaseNotes)
    : notes (releaseNotes)
{
    titleLabel.setText ("Release notes", juce::dontSendNotification);
    titleLabel.setFont (getCustomFont (fontSemiBold).withHeight (19.0f));
    titleLabel.setColour (juce::Label::textColourId, textColour);
    titleLabel.setJustificationType (juce::Justification::left);
    addAndMakeVisible (titleLabel);
    titleLabel.setBounds (12, 8, popupWidth - 24, 20);

    // The text is built once the popup is in place; a popup closed before then gets none.
    juce::Component::SafePointer<ReleaseNotesComponent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (auto* popup = self.getComponent())
            popup->buildText();
    });

    textEditor.setBounds (10, 38, 280, 300);
}

ReleaseNotesComponent::~ReleaseNotesComponent() = default;

void ReleaseNotesComponent::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}

std::vector<ReleaseNotesComponent::Run> ReleaseNotesComponent::runsOf (const juce::String& text)
{
    // Every result starts with this blank line at body size, even for empty notes, where it is the
    // only run.
    std::vector<Run> runs { { " \n", 13.0f } };
    auto height = 13.0f;
    auto rest = text;

    auto add = [&runs] (const juce::String& part, float size)
    {
        if (part.isNotEmpty())
            runs.push_back ({ part, size });
    };

    while (rest.isNotEmpty())
    {
        // The text up to the next mark: its first line at the current size, the rest plain.
        const auto chunk = rest.upToFirstOccurrenceOf ("#", false, false);

        if (chunk.isNotEmpty())
        {
            add (chunk.upToFirstOccurrenceOf ("\n", false, false), height);
            // Only the first line of a chunk keeps a heading size; the height drops back to body
            // size for what follows and for later chunks.
            height = 13.0f;
            add (chunk.fromFirstOccurrenceOf ("\n", true, false), height);
        }

        rest = rest.fromFirstOccurrenceOf ("#", true, false);

        if (rest.isEmpty())
            break;

        // Worked example: "## Fixes\nmore" gives marks 2 and height 25 - 6 = 19, so " Fixes" is
        // added at 19 and "\nmore" at 13. Four or more marks leave height unchanged, which after
        // any non-empty chunk is 13.
        const auto marks = rest.length() - rest.trimCharactersAtStart ("#").length();
        rest = rest.substring (marks);

        if (marks <= 3)
            height = 25.0f - 3.0f * (float) marks;
    }

    return runs;
}

void ReleaseNotesComponent::buildText()
{
    textEditor.setMultiLine (true, true);
    textEditor.setReadOnly (true);

    // The editor does not hand out its viewport; it is one of its children.
    for (auto* child : textEditor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            viewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff808080));

    textEditor.setBorder (juce::BorderSize<int> (0));
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    textEditor.setColour (juce::TextEditor::textColourId, textColour);
    textEditor.setColour (juce::TextEditor::backgroundColourId, backgroundColour);
    addAndMakeVisible (textEditor);
    // The caret starts at 0 so the first run goes in at the top of the empty editor.
    textEditor.setCaretPosition (0);

    auto font = getCustomFont (fontRegular);

    for (const auto& run : runsOf (notes))
    {
        // The font is set before each insertion because the editor applies its current font only
        // to text inserted after that.
        font.setHeight (run.height);
        textEditor.setFont (font);
        textEditor.insertTextAtCaret (run.text);
        // Moving the caret to the end makes the next run append after this one.
        textEditor.moveCaretToEnd();
    }

    notes.clear();
    // The caret goes back to the start so the editor opens on the top of the notes.
    textEditor.setCaretPosition (0);
}
