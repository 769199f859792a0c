/*
 * Tests how ReleaseNotesComponent turns notes into runs of text, each with a font height, and when
 * the popup builds its text editor. linesOf flattens the runs into one string, so that a case can
 * be compared in a single line. Line breaks inside runs become " | " boundaries, and pieces of one
 * line are joined with " + ".
 */
#include "ProductsPageTestSupport.h"
#include "TestSupport.h"

#include "ui/ReleaseNotesComponent.h"

#include <gtest/gtest.h>

namespace
{
// The shown text line by line, each line as its pieces "text@height" joined by " + ".
juce::String linesOf (const std::vector<ReleaseNotesComponent::Run>& runs)
{
    juce::StringArray lines;
    juce::String line;

    for (const auto& run : runs)
    {
        auto pieces = juce::StringArray::fromTokens (run.text, "\n", {});

        for (int i = 0; i < pieces.size(); ++i)
        {
            // Every piece after the first starts a new line, so the line built so far is pushed
            // even when it is empty.
            if (i > 0)
            {
                lines.add (line);
                line.clear();
            }

            // Empty pieces add nothing; heights are printed as whole numbers.
            if (pieces[i].isNotEmpty())
                line << (line.isEmpty() ? "" : " + ") << pieces[i] << "@" << juce::String ((int) run.height);
        }
    }

    if (line.isNotEmpty())
        lines.add (line);

    return ProductsPageTestSupport::joined (lines);
}
}

TEST (ReleaseNotes, HeadingMarksBecomeHeadingSizes)
{
    struct Case { const char* notes; const char* lines; };
    // Every result begins with a line of a single space at height 13. One, two or three marks give
    // heights 22, 19 and 16, and four stay at body height. A mark inside a line starts the heading
    // from that point, and a trailing mark is dropped.
    const Case cases[] = {
        { "Intro\n#Heading\nBody\n##Sub\nMore", " @13 | Intro@13 | Heading@22 | Body@13 | Sub@19 | More@13" },
        { "# Title\nText",                     " @13 |  Title@22 | Text@13" },
        { "### Small",                         " @13 |  Small@16" },
        { "#### Deep\nBody",                   " @13 |  Deep@13 | Body@13" },
        { "Plain\nText",                       " @13 | Plain@13 | Text@13" },
        { "Text # Head\nBody",                 " @13 | Text @13 +  Head@22 | Body@13" },
        { "End#",                              " @13 | End@13" },
        { "",                                  " @13" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (linesOf (ReleaseNotesComponent::runsOf (c.notes)), c.lines) << c.notes;
}

TEST (ReleaseNotes, TextIsBuiltOnceThePopupIsInPlace)
{
    ReleaseNotesComponent popup ("Intro\n#Heading\nBody");
    EXPECT_EQ (popup.titleLabel.getText(), "Release notes");
    EXPECT_EQ (popup.textEditor.getBounds(), juce::Rectangle<int> (10, 38, 280, 300));
    // The editor is not a child yet, because the text is built through the message loop.
    EXPECT_EQ (popup.textEditor.getParentComponent(), nullptr);

    ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return popup.textEditor.getParentComponent() == &popup; }));
    // The text starts with the leading space line, and the heading marks are gone.
    EXPECT_EQ (popup.textEditor.getText(), " \nIntro\nHeading\nBody");
    EXPECT_TRUE (popup.textEditor.isReadOnly());
    EXPECT_TRUE (popup.textEditor.isMultiLine());
    EXPECT_EQ (popup.textEditor.getCaretPosition(), 0);
    // The notes are cleared once the text has been built.
    EXPECT_TRUE (popup.notes.isEmpty());

    // A popup closed before its text is built: the posted builder finds it gone.
    auto closedAtOnce = std::make_unique<ReleaseNotesComponent> ("# Gone");
    closedAtOnce.reset();
    // runLoopFor gives the posted work 200 ms to run after the popup is deleted; the test passes
    // if that does nothing.
    TestSupport::runLoopFor (200);
}
