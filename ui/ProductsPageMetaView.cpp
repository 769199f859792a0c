/*
 * Paints the fold-out rows of a card: each format binary gets its target name right-aligned in a
 * 40 px column and a 6 px dot beside it, whose colour tells whether the file is present.
 */
#include "ui/ProductsPageMetaView.h"

#include "ui/CustomFont.h"
#include "ui/ProductFiles.h"

ProductsPage::MetaView::MetaView() = default;

ProductsPage::MetaView::~MetaView() = default;

void ProductsPage::MetaView::paint (juce::Graphics& g)
{
    g.setFont (getCustomFont (fontRegular).withHeight (10.0f));

    // Presence is only told in the plug-in sections; elsewhere every dot is dark.
    const auto showsPresence = section >= 1 && section <= 9;

    for (size_t i = 0; i < binaries.size(); ++i)
    {
        const auto& binary = binaries[i];

        if (! ProductFiles::isFormatBinary (binary))
            continue;

        // Rows are spaced by the binary's index, so a skipped non-format entry leaves an empty 12
        // px gap.
        const auto y = 12.0f * (float) i;
        const auto dot = ! showsPresence ? juce::Colour (0xff141414)
                       : ProductFiles::isPresent (binary) ? juce::Colour (0xff66a660)
                                                          : juce::Colour (0xffddbf1f);

        g.setColour (dot);
        g.fillEllipse (45.0f, y + 2.0f, 6.0f, 6.0f);

        g.setColour (juce::Colour (0xff142734));
        g.drawText (getPlugInTargetDisplayName (binary.target), juce::Rectangle<float> (0.0f, y, 40.0f, 9.0f),
                    juce::Justification::topRight, true);
    }
}
