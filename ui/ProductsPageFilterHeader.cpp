/*
 * The header above the products list: a title naming the current view, up to three coloured
 * quick-jump buttons packed against the right edge, and a horizontal rule between the title and
 * the buttons. The constructor builds all six buttons from the quickJumps table, and each click
 * passes that button's section to the delegate's gotoSection. resized does the real work on a view
 * change. The table view first sets mode and buttonVisible, then calls resized, which rewrites the
 * title, shows only the current view's three buttons that are marked visible, and places them.
 * paint then draws the rule up to lineEndX.
 */
#include "ui/ProductsPage.h"

#include "ui/CustomFont.h"
#include "ui/ProductsPageFilterHeaderButton.h"

namespace
{
// One row of the quick-jump table: the caption, the section a click jumps to, and the normal and
// hover colours as ARGB values.
struct QuickJump
{
    const char* caption;
    sectionType section;
    juce::uint32 normal;
    juce::uint32 hover;
};

// In index order: the store view's three, then the plug-ins view's three.
const QuickJump quickJumps[ProductsPage::FilterHeader::numButtons] {
    { "INSTRUMENTS",   sectionInstruments,     0xffaedbc3, 0xffc4fbde },
    { "EFFECTS",       sectionEffects,         0xffb495c2, 0xffdcbee9 },
    { "EXPANSIONS",    sectionExpansions,      0xffe5c7a7, 0xffffe7ce },
    { "NOT INSTALLED", sectionNotInstalled,    0xff97a1a8, 0xffb1c2cd },
    { "UPDATES",       sectionUpdateAvailable, 0xfffbd53d, 0xffffe16a },
    { "INSTALLED",     sectionInstalled,       0xff4bbf49, 0xff75e174 },
};

// Each view owns three consecutive entries of quickJumps, starting at these indices.
const int firstStoreButton = 0;
const int firstPlugInsButton = 3;
}

ProductsPage::FilterHeader::FilterHeader()
{
    titleLabel.setFont (getCustomFont (fontSemiBold).withHeight (20.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe0e6ea));
    titleLabel.setJustificationType (juce::Justification::left);
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setBounds (7, 7, 450, 30);
    titleLabel.setText ("My Plug-ins", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    for (int i = 0; i < numButtons; ++i)
    {
        const auto& jump = quickJumps[i];
        auto button = std::make_unique<FilterHeaderButton>();
        button->caption = jump.caption;
        button->normalColour = juce::Colour (jump.normal);
        button->hoverColour = juce::Colour (jump.hover);
        // The pressed look is the normal colour at alpha 0xb3, about 70% opaque.
        button->pressedColour = juce::Colour (jump.normal).withAlpha ((juce::uint8) 0xb3);
        sectionTypes[(size_t) i] = jump.section;

        // The index is captured by value, and the delegate is checked when the button is clicked,
        // not when the lambda is built.
        button->onClick = [this, i]
        {
            if (delegate != nullptr)
                delegate->gotoSection (static_cast<sectionType> (sectionTypes[(size_t) i]));
        };

        // Buttons are added hidden, and resized decides which ones show.
        addChildComponent (*button);
        buttons[(size_t) i] = std::move (button);
    }

    // Until the first resized call, only the plug-ins view's first button is visible.
    buttons[firstPlugInsButton]->setVisible (true);
}

ProductsPage::FilterHeader::~FilterHeader() = default;

void ProductsPage::FilterHeader::resized()
{
    // With no visible button, the rule runs to 12 px from the right edge.
    lineEndX = (float) (getWidth() - 12);

    const auto title = mode == expansionsView ? "Available expansions"
                     : mode == exploreView    ? "Products available for purchase"
                                              : "My Plug-ins";
    titleLabel.setText (title, juce::dontSendNotification);

    for (auto& button : buttons)
        button->setVisible (false);

    if (mode == expansionsView)
        return;

    const auto first = mode == exploreView ? firstStoreButton : firstPlugInsButton;

    // buttonVisible is indexed across all six buttons, so each of the view's three buttons reads
    // its own slot.
    for (int i = first; i < first + 3; ++i)
        buttons[(size_t) i]->setVisible (buttonVisible[(size_t) i]);

    // Packed against the right edge, the last button rightmost.
    auto x = (float) (getWidth() - 94);

    // Walking back over all six buttons, only the shown ones take a slot: 80 px wide with a 7 px
    // gap, so an 87 px step from width - 94. For example, at width 800 with three buttons shown,
    // they sit at x 706, 619 and 532, and lineEndX ends at 525.
    for (int i = numButtons - 1; i >= 0; --i)
    {
        auto& button = *buttons[(size_t) i];

        if (! button.isVisible())
            continue;

        button.setBounds ((int) x, 16, 80, 14);
        lineEndX = x - 7.0f;
        x -= 87.0f;
    }
}

void ProductsPage::FilterHeader::paint (juce::Graphics& g)
{
    // An end at zero or below, as on a header 12 px wide or narrower, draws no rule.
    if (lineEndX <= 0.0f)
        return;

    // The rule starts just past the title of each view.
    const auto x0 = mode == expansionsView ? 186.0f : mode == exploreView ? 268.0f : 116.0f;
    g.setColour (juce::Colour (0xffaab3ba));
    g.drawLine (x0, 23.0f, lineEndX, 23.0f, 1.0f);
}
