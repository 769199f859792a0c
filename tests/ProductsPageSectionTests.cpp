/*
 * Checks how the products page sorts cells into sections and lays them out: which section each
 * product lands in, how many columns a row holds at a given width, which captions and quick-jump
 * buttons each of the three views shows, and where those buttons scroll. Each test builds a page
 * fixture from product records made with the shared helpers. It then reads positions and texts
 * straight off the page's list view and filter header. The small helpers turn placements, captions
 * and buttons into values and strings that the checks compare.
 */
#include "ProductsPageTestSupport.h"
#include "UiTestSupport.h"

#include "platform/SystemRoot.h"
#include "ui/ProductsPageFilterHeaderButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ProductsPageTestSupport;

namespace
{
// A component's top-left corner; the equality and stream operators let gtest compare and print it.
struct Placement
{
    int x, y;
    bool operator== (const Placement& other) const { return x == other.x && y == other.y; }
};

std::ostream& operator<< (std::ostream& out, const Placement& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

Placement placementOf (const juce::Component& c)
{
    return { c.getX(), c.getY() };
}

// The shown captions from the top down.
juce::String visibleCaptions (ProductsPage& page)
{
    std::vector<ProductsPage::AttrLabel*> shown;

    // Only visible caption labels among the content's children count, ordered by their y position
    // rather than by child order.
    for (auto* child : page.tableView.content.getChildren())
        if (auto* caption = dynamic_cast<ProductsPage::AttrLabel*> (child); caption != nullptr && caption->isVisible())
            shown.push_back (caption);

    std::sort (shown.begin(), shown.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    juce::StringArray texts;

    // Each caption reads as its title text followed directly by its subtitle text.
    for (auto* caption : shown)
        texts.add (caption->title.getText() + caption->subtitle.getText());

    return joined (texts);
}

// Lists the visible quick-jump buttons as caption@x, in the header's own order.
juce::String visibleButtons (ProductsPage& page)
{
    juce::StringArray captions;

    for (auto& button : page.filterHeader.buttons)
        if (button->isVisible())
            captions.add (button->caption + "@" + juce::String (button->getX()));

    return joined (captions);
}

// Makes plug-ins named "stem 0", "stem 1" and so on with nothing installed, so all land in the
// not-installed section.
std::vector<Product> notInstalledPlugIns (int count, const juce::String& stem = "Plug")
{
    std::vector<Product> products;

    for (int i = 0; i < count; ++i)
        products.push_back (plugIn (stem + " " + juce::String (i)));

    return products;
}
}

// Every rule that puts a cell into a section, over one catalogue: which files are present,
// how versions and builds compare, the one product without a VST build, installs under way,
// and expansions with and without their parent.
TEST (ProductsPageSections, EachProductLandsInItsSection)
{
    // A case names the product, the setup of its files and versions, the section expected, whether
    // an install is under way and its category.
    struct Case
    {
        const char* title;
        std::function<void (Product&)> prepare;
        int section;
        bool installing = false;
        const char* category = "instrument";
    };

    // Builders of setups: the latest version offered, two setups in a row, every format at one
    // version, and a build group with its build and installed build.
    auto latest = [] (const char* v) { return [v] (Product& p) { p.latestVersion = MarnCloud::Version (v); }; };
    auto both = [] (std::function<void (Product&)> a, std::function<void (Product&)> b)
    {
        return [a, b] (Product& p) { a (p); b (p); };
    };
    auto all = [] (const char* v) { return [v] (Product& p) { installAllFormats (p, v); }; };
    auto betaBuilds = [] (const char* group, const char* build, const char* installedBuild)
    {
        return [=] (Product& p) { p.build_group = group; p.build = build; p.installedBuild = installedBuild; };
    };

    // Versions compare part by part as numbers (1.2.3 is behind 1.10.0), and one format behind is
    // enough for an update. A beta build newer than the installed one is an update, while "PuBLiC"
    // reads as public in any case. Only the exact title "Quor" counts as installed with these
    // three formats, so "quor" does not. A single format or assets alone leave a product not
    // installed.
    const Case cases[] = {
        { "Nothing Present",     [] (Product&) {},                                                   sectionNotInstalled },
        { "Current",             all ("1.0.0"),                                                      sectionInstalled },
        { "Partly Installed",    [] (Product& p) { install (p, PlugInTarget::au, "1.0.0"); },        sectionNotInstalled },
        { "Minor Ten",           both (all ("1.2.3"), latest ("1.10.0")),                           sectionUpdateAvailable },
        { "One Format Behind",   both ([] (Product& p) { installAllFormats (p, "2.0.0"); install (p, PlugInTarget::vst3, "1.9.9"); },
                                       latest ("2.0.0")),                                            sectionUpdateAvailable },
        { "Missing Beta",        betaBuilds ("beta", "12", "1"),                                     sectionNotInstalled },
        { "Public Caps",         both (all ("1.0.0"), betaBuilds ("PuBLiC", "12", "1")),             sectionInstalled },
        { "Beta Build",          both (all ("1.0.0"), betaBuilds ("beta", "12", "1")),               sectionUpdateAvailable },
        { "Quor",                [] (Product& p) { for (auto t : { PlugInTarget::aax, PlugInTarget::au, PlugInTarget::vst3 })
                                                       install (p, t, "1.0.0"); },                  sectionInstalled },
        { "quor",                [] (Product& p) { for (auto t : { PlugInTarget::aax, PlugInTarget::au, PlugInTarget::vst3 })
                                                       install (p, t, "1.0.0"); },                  sectionNotInstalled },
        { "Unreadable Versions", both (all (""), latest ("9.9.9")),                                  sectionInstalled },
        { "Unparsable Latest",   both (all ("0.9.0"), latest ("soon")),                              sectionUpdateAvailable },
        { "Only Assets",         [] (Product& p) { install (p, PlugInTarget::assets); },             sectionNotInstalled },
        { "No Binaries",         [] (Product& p) { p.binaries.clear(); },                           sectionInstalled },
        { "Installing Update",   both (all ("1.0.0"), latest ("2.0.0")),                             sectionInstalling, true },
        { "Unknown Category",    [] (Product&) {},                                                   sectionNotInstalled, false, "synth" },
        { "Effect",              all ("1.0.0"),                                                      sectionInstalled, false, "effect" },
    };

    std::vector<Product> records;

    for (const auto& c : cases)
    {
        records.push_back (plugIn (c.title, c.category));
        c.prepare (records.back());
    }

    // Four expansions: both files present, one of two present, a file present without a parent,
    // and no files at all.
    auto complete = expansion ("Complete Pack", "Parent", { "Pack/a.nmx", "Pack/b.preset" });
    auto partial = expansion ("Partial Pack", "Parent", { "Partial/a.nmx", "Partial/b.preset" });
    auto orphan = expansion ("Orphan Pack", "", { "Orphan/a.nmx" });
    auto empty = expansion ("Empty Pack", "Parent", {});

    for (auto& entry : complete.contents)
        installContent (complete, entry);

    installContent (partial, "Partial/a.nmx");
    // The orphan's file is put on disk directly, so only its missing parent keeps it from
    // counting.
    SystemRoot::map ("/Library/Application Support/Marnholt/Orphan/a.nmx").create();

    records.insert (records.end(), { complete, partial, orphan, empty });

    PageFixture fixture (records);

    // An install under way is set by the install road, which lays the list out again.
    for (const auto& c : cases)
        fixture.cell (c.title).installing = c.installing;

    fixture.cell ("Complete Pack").installing = true;
    fixture.page.tableView.layout();

    for (const auto& c : cases)
        EXPECT_EQ (fixture.cell (c.title).section, c.section) << c.title;

    // An unrecognised category such as synth falls to kind 0, counted with the instruments in the
    // store view; an effect is kind 1.
    EXPECT_EQ (fixture.cell ("Unknown Category").kind, 0);
    EXPECT_EQ (fixture.cell ("Effect").kind, 1);

    const std::pair<const char*, int> expansions[] = {
        { "Complete Pack", sectionInstalled },   // an install under way does not move an expansion
        { "Partial Pack", sectionNotInstalled },
        { "Orphan Pack", sectionNotInstalled },
        { "Empty Pack", sectionNotInstalled },
    };

    for (const auto& [title, section] : expansions)
    {
        EXPECT_EQ (fixture.cell (title).kind, 2) << title;
        EXPECT_EQ (fixture.cell (title).section, section) << title;
        EXPECT_FALSE (fixture.cell (title).isVisible()) << title << ": expansions stay out of the plug-ins view";
    }

    // The counts cover the seventeen plug-in cases: 1 installing, 6 not installed, 4 with an
    // update and 6 installed.
    EXPECT_EQ (visibleCaptions (fixture.page),
               "Installing (1) Keep this app open until completed"
               " | Not installed (6) Owned plugins, but not installed on this computer"
               " | Update available (4) Installed plugins with an available update"
               " | Installed (6) Installed plugins, up to date");

    // The store view counts its cells by kind, whatever their section; expansions fill the
    // expansions view alone.
    UiTestSupport::click (*fixture.page.exploreTab);
    // Sixteen instruments are the seventeen plug-ins less the one effect, the unknown category
    // included.
    EXPECT_EQ (visibleCaptions (fixture.page), "Instruments (16) | Effects (1) | Expansions (4)");

    UiTestSupport::click (*fixture.page.expansionsTab);
    EXPECT_EQ (visibleCaptions (fixture.page), "Not installed  | Installed ");

    // In the expansions view every expansion shows and no plug-in does.
    for (auto* cell : fixture.page.cells)
        EXPECT_EQ (cell->isVisible(), cell->kind == 2) << cell->product.title;
}

TEST (ProductsPageSections, RowsFillAsManyColumnsAsFit)
{
    struct Case { int viewWidth; std::vector<Placement> cells; int nextCaptionY; };
    // Cells are 377 by 103, in columns 390 apart from x 22 and rows 113 apart from y 53, 37 below
    // the caption at 16. At 646 the three cells stack in one column, at 647 two fit a row, and at
    // 1039 all three do. The next caption sits 33 below the last row, for example 279 + 103 + 33 =
    // 415.
    const Case cases[] = {
        { 646,  { { 22, 53 }, { 22, 166 }, { 22, 279 } }, 415 },
        { 647,  { { 22, 53 }, { 412, 53 }, { 22, 166 } }, 302 },
        { 1039, { { 22, 53 }, { 412, 53 }, { 802, 53 } }, 189 },
    };

    for (const auto& c : cases)
    {
        auto records = notInstalledPlugIns (3);
        auto current = plugIn ("Current " + juce::String (c.viewWidth));
        installAllFormats (current, "1.0.0");
        records.push_back (current);

        // The page is made 6 px wider than the view width the case names, which the content-width
        // check measures against.
        PageFixture fixture (records, c.viewWidth + 6);
        auto& view = fixture.page.tableView;

        EXPECT_EQ (view.notInstalledCaption.getY(), 16) << c.viewWidth;

        for (size_t i = 0; i < c.cells.size(); ++i)
        {
            EXPECT_EQ (placementOf (*fixture.page.cells[i]), c.cells[i]) << c.viewWidth << " cell " << i;
            EXPECT_EQ (fixture.page.cells[i]->getWidth(), 377);
            EXPECT_EQ (fixture.page.cells[i]->getHeight(), 103);
        }

        EXPECT_EQ (view.installedCaption.getY(), c.nextCaptionY) << c.viewWidth;
        // The content ends after the installed section's single row: 37 from caption to row, plus
        // 136 for the row and the gap after it (103 + 33).
        EXPECT_EQ (view.content.getHeight(), c.nextCaptionY + 37 + 136) << c.viewWidth;
        // The content is the view's width less its scroll bar and 2 px more.
        EXPECT_EQ (view.content.getWidth(), c.viewWidth - view.getScrollBarThickness() - 2);
    }
}

TEST (ProductsPageSections, CaptionsAndQuickJumpsFollowTheView)
{
    std::vector<Product> records;

    for (int i = 0; i < 5; ++i)
    {
        // Three instruments and two samplers, all current, plus two installed expansions of the
        // first one.
        records.push_back (plugIn ("Current " + juce::String (i), i < 3 ? "instrument" : "sampler"));
        installAllFormats (records.back(), "1.0.0");
    }

    records.push_back (expansion ("Pack One", "Current 0", { "One/a.nmx" }));
    records.push_back (expansion ("Pack Two", "Current 0", { "Two/a.nmx" }));
    installContent (records[5], "One/a.nmx");
    installContent (records[6], "Two/a.nmx");

    PageFixture fixture (records);
    auto& page = fixture.page;
    auto& view = page.tableView;
    const auto headerWidth = page.filterHeader.getWidth();
    // The quick-jump positions below are measured from this width, 786.
    ASSERT_EQ (headerWidth, 820 - 34);

    // Only installed plug-ins: one caption at the top, one quick jump against the right edge.
    EXPECT_EQ (visibleCaptions (page), "Installed (5) Installed plugins, up to date");
    EXPECT_EQ (view.installedCaption.getY(), 16);
    // A lone quick jump sits 94 in from the header's right edge; three step 87 apart (94, 181,
    // 268).
    EXPECT_EQ (visibleButtons (page), "INSTALLED@" + juce::String (headerWidth - 94));
    EXPECT_EQ (page.filterHeader.titleLabel.getText(), "My Plug-ins");
    EXPECT_FALSE (page.selectNotUpdatedButton->isEnabled());
    EXPECT_FALSE (page.selectNotInstalledButton->isEnabled());

    // Expansions: the installed ones share the first row; no quick jumps; the rule runs on.
    UiTestSupport::click (*page.expansionsTab);
    EXPECT_EQ (view.installedCaption.getY(), 16);
    EXPECT_EQ (placementOf (fixture.cell ("Pack One")), (Placement { 22, 53 }));
    EXPECT_EQ (placementOf (fixture.cell ("Pack Two")), (Placement { 412, 53 }));
    EXPECT_EQ (visibleButtons (page), "");
    EXPECT_EQ (page.filterHeader.titleLabel.getText(), "Available expansions");
    // With no quick jumps the header's rule runs to 12 px from its right edge.
    EXPECT_EQ (page.filterHeader.lineEndX, (float) (headerWidth - 12));
    EXPECT_FALSE (page.selectNotInstalledExpansionsButton->isEnabled());

    // The store view: every caption shows, an empty section included (173 below its caption).
    UiTestSupport::click (*page.exploreTab);
    // The samplers count among the instruments here.
    EXPECT_EQ (visibleCaptions (page), "Instruments (5) | Effects (0) | Expansions (2)");
    // An empty section still takes a caption and one row's room: 37 + 136 = 173, the same as a
    // single full row.
    EXPECT_EQ (view.expansionsCaption.getY() - view.effectsCaption.getY(), 173);
    EXPECT_EQ (visibleButtons (page), "INSTRUMENTS@" + juce::String (headerWidth - 268)
                                    + " | EFFECTS@" + juce::String (headerWidth - 181)
                                    + " | EXPANSIONS@" + juce::String (headerWidth - 94));
    EXPECT_EQ (page.filterHeader.titleLabel.getText(), "Products available for purchase");

    // A list without cells hides its captions and keeps everything else.
    const auto contentBounds = view.content.getBounds();
    // With every cell removed and the list laid out again, the captions hide while the content
    // bounds, the view mode and the buttons stay.
    page.removeAllCells();
    view.layout();
    EXPECT_EQ (visibleCaptions (page), "");
    EXPECT_EQ (view.content.getBounds(), contentBounds);
    EXPECT_EQ (page.filterHeader.mode, (int) ProductsPage::exploreView);
    EXPECT_EQ (visibleButtons (page), "INSTRUMENTS@" + juce::String (headerWidth - 268)
                                    + " | EFFECTS@" + juce::String (headerWidth - 181)
                                    + " | EXPANSIONS@" + juce::String (headerWidth - 94));
}

TEST (ProductsPageSections, QuickJumpsScrollToTheirSection)
{
    // Twelve not-installed, six outdated and six current plug-ins make a list long enough to
    // scroll.
    auto records = notInstalledPlugIns (12, "Missing");

    for (int i = 0; i < 6; ++i)
    {
        records.push_back (plugIn ("Old " + juce::String (i)));
        installAllFormats (records.back(), "0.9.0");
        records.push_back (plugIn ("Current " + juce::String (i)));
        installAllFormats (records.back(), "1.0.0");
    }

    PageFixture fixture (records);
    auto& view = fixture.page.tableView;
    const auto updateTop = view.updateCaption.getY();
    // The update caption must lie within the scroll range, so its jump is not clamped.
    ASSERT_GT (view.content.getHeight() - view.getViewHeight(), updateTop) << "the list must scroll that far";

    view.setViewPosition (0, 50);
    // No install is under way, so there is no installing caption and the view stays where it was.
    view.gotoSection (sectionInstalling);
    EXPECT_EQ (view.getViewPositionY(), 50) << "no caption to jump to: the position stays";

    // The header's buttons jump; the position stays within the scrollable range.
    struct Case { const char* caption; int expectedY; };
    // A jump lands 20 px above its caption. For the not-installed caption at 16 that would be −4,
    // clamped to 0; the installed jump is clamped to the greatest scroll position.
    const Case cases[] = {
        { "UPDATES", updateTop - 20 },
        { "NOT INSTALLED", 0 },
        { "INSTALLED", view.content.getHeight() - view.getViewHeight() },
    };

    for (const auto& c : cases)
    {
        // Clicks each header button whose caption matches.
        for (auto& button : fixture.page.filterHeader.buttons)
            if (button->caption == c.caption)
                UiTestSupport::click (*button);

        EXPECT_EQ (view.getViewPositionY(), c.expectedY) << c.caption;
    }
}
