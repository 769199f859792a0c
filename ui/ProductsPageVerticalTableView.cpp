/*
 * Lays out the products list: every cell is sorted into a section, the current view's sections are
 * written one after another as a caption over a grid of cells, and the content is sized to the
 * total height. layout hides all captions, classifies and counts every cell, and passes the counts
 * to the filter header and the page's select buttons. It then calls outputSection once per section
 * in the view's order, and those calls share nextY and column as running state. gotoSection
 * scrolls to a caption placed by the last layout, and backgroundPressed clears the page's
 * selection.
 */
#include "ui/ProductsPage.h"

#include "ui/CustomFont.h"
#include "ui/ProductFiles.h"
#include "ui/ProductsPageCell.h"

#include <cmath>

namespace
{
const juce::uint32 green = 0xff4bbf49;
const juce::uint32 grey = 0xff97a1a8;
const juce::uint32 yellow = 0xfffbd53d;

// For example, counted (3, " Installed") gives "(3) Installed".
juce::String counted (int n, const juce::String& rest = {})
{
    return "(" + juce::String (n) + ")" + rest;
}

// How many cells of each kind the sections of the current view hold.
struct SectionCounts
{
    int installing = 0;
    int notInstalled = 0;
    int updates = 0;
    int installed = 0;
    int installedExpansions = 0;
    int missingExpansions = 0;
    int instruments = 0;
    int effects = 0;
    int expansions = 0;
};

// Puts a cell into its section: expansions by their files alone, plug-ins by their install,
// then an update, then their files.
void classify (ProductsPage::Cell& cell, SectionCounts& counts)
{
    // Every cell starts hidden and unsectioned, and only outputSection shows it again, so a cell
    // that no section of the view takes stays hidden.
    cell.setVisible (false);
    cell.section = sectionNone;

    if (cell.kind == 2)
    {
        // Expansions are split by extensionInstalled alone and never count towards the plug-in
        // sections.
        cell.section = cell.extensionInstalled ? sectionInstalled : sectionNotInstalled;
        ++(cell.extensionInstalled ? counts.installedExpansions : counts.missingExpansions);
        ++counts.expansions;
        return;
    }

    // Any kind other than 1 counts as an instrument here.
    ++(cell.kind == 1 ? counts.effects : counts.instruments);

    // The files are asked once for both rules: an update needs one of them, "installed" all.
    const auto files = cell.installing ? ProductFiles::FormatPresence() : ProductFiles::formatPresence (cell.product);

    // Order matters: an installing cell stays in Installing whatever its files say, and a product
    // with only some formats present still lands in Update available when a newer version exists.
    if (cell.installing)
        cell.section = sectionInstalling;
    else if (files.any && ProductFiles::hasNewerVersionOrBuild (cell.product))
        cell.section = sectionUpdateAvailable;
    else if (files.all)
        cell.section = sectionInstalled;
    else
        cell.section = sectionNotInstalled;

    switch (cell.section)
    {
        case sectionInstalling:      ++counts.installing; break;
        case sectionUpdateAvailable: ++counts.updates; break;
        case sectionInstalled:       ++counts.installed; break;
        default:                     ++counts.notInstalled; break;
    }
}
}

ProductsPage::VerticalTableView::VerticalTableView() = default;

ProductsPage::VerticalTableView::~VerticalTableView()
{
    // The content is a member: the viewport must let go of it before it is destroyed.
    setViewedComponent (nullptr, false);
}

void ProductsPage::VerticalTableView::resized()
{
    // The viewport updates itself first, and layout then takes the new width for its column count.
    juce::Viewport::resized();
    layout();
}

void ProductsPage::VerticalTableView::hideCaptions()
{
    for (auto* caption : { &updateCaption, &notInstalledCaption, &installedCaption, &instrumentsCaption,
                           &effectsCaption, &expansionsCaption, &installingCaption })
        caption->setVisible (false);
}

void ProductsPage::VerticalTableView::layout()
{
    // Captions are hidden first, so a section that is empty now loses the caption it had in the
    // previous layout.
    hideCaptions();

    // With no cells or no page, the captions stay hidden and the content size and the header keep
    // their last state.
    if (cells.empty() || page == nullptr)
        return;

    // The running vertical position, advanced by each outputSection; its final value becomes the
    // content height.
    nextY = 16;
    auto& header = page->filterHeader;
    header.mode = viewMode;

    SectionCounts counts;

    for (auto* cell : cells)
        classify (*cell, counts);

    // The store view's three buttons always show, while the plug-ins view's three show only when
    // their section holds cells.
    header.buttonVisible = { true, true, true, counts.notInstalled > 0, counts.updates > 0, counts.installed > 0 };
    // Applies the new mode and button visibility to the header before the sections are written.
    header.resized();

    page->selectNotUpdatedButton->setEnabled (counts.updates > 0);
    page->selectNotInstalledButton->setEnabled (counts.notInstalled > 0);
    page->selectNotInstalledExpansionsButton->setEnabled (counts.missingExpansions > 0);

    column = 0;

    if (viewMode == pluginsView)
    {
        if (counts.installing > 0)
            outputSection (sectionInstalling, &installingCaption, "Installing",
                           counted (counts.installing, " Keep this app open until completed"), green);

        if (counts.notInstalled > 0)
            outputSection (sectionNotInstalled, &notInstalledCaption, "Not installed",
                           counted (counts.notInstalled, " Owned plugins, but not installed on this computer"), grey);

        if (counts.updates > 0)
            outputSection (sectionUpdateAvailable, &updateCaption, "Update available",
                           counted (counts.updates, " Installed plugins with an available update"), yellow);

        if (counts.installed > 0)
            outputSection (sectionInstalled, &installedCaption, "Installed",
                           counted (counts.installed, " Installed plugins, up to date"), green);
    }
    else if (viewMode == expansionsView)
    {
        // Expansion sections pass no subtitle, so the caption's subtitle is a single space.
        if (counts.missingExpansions > 0)
            outputSection (sectionNotInstalled, &notInstalledCaption, "Not installed", {}, grey);

        if (counts.installedExpansions > 0)
            outputSection (sectionInstalled, &installedCaption, "Installed", {}, green);
    }
    else if (viewMode == exploreView)
    {
        // Store sections are written even when empty, each then taking a caption and the height of
        // one row.
        outputSection (sectionInstruments, &instrumentsCaption, "Instruments", counted (counts.instruments), grey);
        outputSection (sectionEffects, &effectsCaption, "Effects", counted (counts.effects), yellow);
        outputSection (sectionExpansions, &expansionsCaption, "Expansions", counted (counts.expansions), green);
    }

    // The content width leaves room for the scroll bar plus 2 px, and its height ends where the
    // last section ended.
    content.setBounds (0, 0, getWidth() - getScrollBarThickness() - 2, nextY);
    header.resized();
    header.repaint();
}

bool ProductsPage::VerticalTableView::sectionShows (sectionType type, const Cell& cell) const
{
    const auto isExpansion = cell.kind == 2;

    switch (viewMode)
    {
        case pluginsView:
            return ! isExpansion && cell.section == type;

        case expansionsView:
            return isExpansion && ((type == sectionNotInstalled && ! cell.extensionInstalled)
                                   || (type == sectionInstalled && cell.extensionInstalled));

        case exploreView:
            return (type == sectionInstruments && cell.kind == 0)
                || (type == sectionEffects && cell.kind == 1)
                || (type == sectionExpansions && isExpansion);

        default:
            return false;
    }
}

void ProductsPage::VerticalTableView::outputSection (sectionType type, AttrLabel* caption, juce::String title,
                                                      juce::String subtitle, unsigned int colour)
{
    const auto width = getWidth();
    // Below 647 px there is one column, otherwise (width + 137) / 392. For example, width 800
    // gives 937 / 392 = 2 columns and width 1100 gives 3, with 377 px cells at a 390 px pitch from
    // x 22.
    const auto columns = width < 647 ? 1 : (width + 137) / 392;
    column = 0;

    if (caption != nullptr)
    {
        // A caption is added to the content the first time it is used, and later layouts reuse it.
        if (caption->getParentComponent() == nullptr)
            content.addChildComponent (caption);

        const auto titleFont = getCustomFont (fontSemiBold).withHeight (19.5f);

        caption->title.clear();
        caption->title.append (title, titleFont, juce::Colour (colour));
        caption->title.setJustification (juce::Justification::bottomLeft);
        caption->titleWidth = (int) std::ceil (titleFont.getStringWidthFloat (title));

        caption->subtitle.clear();
        caption->subtitle.append (" " + subtitle, getCustomFont (fontLight).withHeight (14.5f), juce::Colour (0xffe0e6ea));
        caption->subtitle.setJustification (juce::Justification::bottomLeft);

        caption->setVisible (true);
        caption->setBounds (25, nextY, 450, 20);
        caption->repaint();
    }

    // The first row of cells starts 37 px below the caption's top, whether or not a caption was
    // passed.
    nextY += 37;

    for (auto* cell : cells)
    {
        if (! sectionShows (type, *cell))
            continue;

        cell->setVisible (true);

        // Expansion cells keep their metaView section unchanged.
        if (cell->kind != 2)
        {
            cell->metaView.section = type;
            cell->metaView.repaint();
        }

        // A row wraps before a cell is placed, so a section never ends on an empty row.
        if (column >= columns && column > 0)
        {
            column = 0;
            nextY += cellHeight + rowGap;
        }

        cell->setBounds (22 + 390 * column, nextY, 377, cellHeight);
        ++column;
    }

    // Moves past the last row plus 23 px before the next caption, even when the section placed no
    // cell.
    nextY += cellHeight + rowGap + 23;
}

ProductsPage::AttrLabel* ProductsPage::VerticalTableView::captionOf (sectionType type)
{
    switch (type)
    {
        case sectionNotInstalled:    return &notInstalledCaption;
        case sectionUpdateAvailable: return &updateCaption;
        case sectionInstalled:       return &installedCaption;
        case sectionInstruments:     return &instrumentsCaption;
        case sectionEffects:         return &effectsCaption;
        case sectionExpansions:      return &expansionsCaption;
        default:                     return nullptr;
    }
}

void ProductsPage::VerticalTableView::gotoSection (sectionType type)
{
    // Sections that captionOf does not map, such as Installing, leave the scroll position where it
    // is; the others scroll to 20 px above their caption as placed by the last layout.
    if (auto* caption = captionOf (type))
        setViewPosition (0, caption->getY() - 20);
    else
        setViewPosition (0, getViewPositionY());
}

void ProductsPage::VerticalTableView::backgroundPressed()
{
    // Button and cell selection is cleared only when cells exist, while the release notes close in
    // every case.
    if (! cells.empty())
    {
        page->unSelectAllAllButtons();
        page->deselectAllCells();
        page->pp_updateButtons();
    }

    page->closeReleaseNotes();
}
