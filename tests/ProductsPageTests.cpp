/*
 * Tests the products page: its view tabs, the staff-only press that reveals the helper tool
 * version, selection by clicks, keys and select-all buttons, the release notes popup, the install
 * and uninstall buttons with the selected count, and which products count as installed. Each test
 * builds records with the support helpers, loads them into a PageFixture, and drives the page by
 * calling its mouse and key handlers directly. It then checks fields, bounds and snapshot pixels.
 * mixedCatalogue gives products in distinct install states so that each select-all button picks a
 * different set.
 */
#include "HelperToolSupport.h"
#include "ProductsPageTestSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/Config.h"
#include "platform/SystemRoot.h"
#include "ui/ProductFiles.h"
#include "ui/ReleaseNotesComponent.h"

#include <gtest/gtest.h>

using namespace ProductsPageTestSupport;

namespace
{
// A press at a point of the page, delivered as JUCE delivers it: to the component under the
// point, and, for a cell, to the page as the cell's mouse listener too.
void pressAt (ProductsPage& page, juce::Point<int> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    // getComponentAt returns the deepest child under the point, so a press over a card reaches the
    // cell rather than the table. A failing ASSERT_NE returns from pressAt only.
    auto* target = page.getComponentAt (position);
    ASSERT_NE (target, nullptr);
    const auto local = target->getLocalPoint (&page, position);
    const auto event = UiTestSupport::mouseEvent (*target, local, button);
    target->mouseDown (event);

    // The event keeps the cell's local coordinates when it is passed on to the page.
    if (dynamic_cast<ProductsPage::Cell*> (target) != nullptr)
        page.mouseDown (event);
}

// A press on a cell at a point of its own.
void pressCell (ProductsPage::Cell& cell, juce::Point<int> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    cell.mouseDown (UiTestSupport::mouseEvent (cell, position, button));
}

// Presses with this button open release notes instead of selecting.
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// Pixels of the page's own colour's opposite: how much is drawn in that area.
int drawnPixels (ProductsPage& page, juce::Rectangle<int> area)
{
    // The snapshot covers the whole page, so area is in page coordinates.
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), false);
    int drawn = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            drawn += image.getPixelAt (x, y) != juce::Colour (0xff3d4d58) ? 1 : 0;

    return drawn;
}

std::vector<Product> mixedCatalogue()
{
    // Two plug-ins have no files, one sits below latestVersion 1.0.0, one is current, one
    // expansion lacks its content and one has it. The later tests expect select-not-installed to
    // pick "Missing A | Missing B", select-not-updated "Old One", and the expansions button
    // "Pack".
    auto missingA = plugIn ("Missing A");
    auto missingB = plugIn ("Missing B");
    auto old = plugIn ("Old One");
    installAllFormats (old, "0.9.0");
    auto current = plugIn ("Current One");
    installAllFormats (current, "1.0.0");
    auto pack = expansion ("Pack", "Current One", { "Pack/a.nmx" });
    auto packed = expansion ("Packed", "Current One", { "Packed/a.nmx" });
    installContent (packed, "Packed/a.nmx");
    return { missingA, missingB, old, current, pack, packed };
}
}

TEST (ProductsPage, NewPageAndItsViewTabs)
{
    PageFixture fixture;
    auto& page = fixture.page;
    const auto h = page.getHeight();

    EXPECT_TRUE (TestSupport::readLog().contains ("ProductsPage delegate is VALID"));
    EXPECT_TRUE (page.pluginsTab->toggled);
    EXPECT_FALSE (page.expansionsTab->toggled || page.exploreTab->toggled);
    EXPECT_EQ (page.tableView.viewMode, (int) ProductsPage::pluginsView);
    EXPECT_EQ (page.pluginsTab->getBounds(), juce::Rectangle<int> (215, 11, 86, 24));
    EXPECT_EQ (page.exploreTab->getBounds(), juce::Rectangle<int> (407, 11, 86, 24));
    // The table starts at y 90, is 6 pixels narrower than the fixture's 820, and leaves 134 pixels
    // of height free.
    EXPECT_EQ (page.tableView.getBounds(), juce::Rectangle<int> (4, 90, 820 - 6, h - 134));
    EXPECT_FALSE (page.installButton.isVisible() || page.uninstallButton.isVisible());
    EXPECT_FALSE (page.selectedLabel.isVisible() || page.installingLabel.isVisible());
    // "-?-" is the version before any helper tool answer; the helper tool test expects it right
    // after a press too.
    EXPECT_EQ (page.helperToolVersion, "-?-");

    // This area lies at the page's bottom left, where the select-all caption is drawn; the loop
    // below expects it to show in every view except explore.
    const juce::Rectangle<int> selectAllCaption (10, h - 30, 80, 14);
    EXPECT_GT (drawnPixels (page, selectAllCaption), 0);

    // Tab presses in a row; the selection and the select buttons' states stay as they are.
    fixture.load (mixedCatalogue());
    // The selection and the filled state are set by hand, so that each tab click can be checked
    // for leaving them alone.
    fixture.cell ("Old One").selected = true;
    page.selectNotUpdatedButton->filled = true;

    struct Step { MyTextToggleButton* tab; int mode; bool notUpdated, notInstalled, expansionsNotInstalled, selectAllShown; };
    const Step steps[] = {
        { page.expansionsTab.get(), ProductsPage::expansionsView, false, false, true,  true },
        { page.expansionsTab.get(), ProductsPage::expansionsView, false, false, true,  true },   // already on
        { page.exploreTab.get(),    ProductsPage::exploreView,    false, false, false, false },
        { page.pluginsTab.get(),    ProductsPage::pluginsView,    true,  true,  false, true },
    };

    for (const auto& s : steps)
    {
        UiTestSupport::click (*s.tab);
        EXPECT_EQ (page.tableView.viewMode, s.mode);
        // Exactly one tab is toggled after every click.
        EXPECT_EQ ((int) page.pluginsTab->toggled + (int) page.expansionsTab->toggled + (int) page.exploreTab->toggled, 1);
        EXPECT_TRUE (s.tab->toggled);
        EXPECT_EQ (page.selectNotUpdatedButton->isVisible(), s.notUpdated) << s.mode;
        EXPECT_EQ (page.selectNotInstalledButton->isVisible(), s.notInstalled) << s.mode;
        EXPECT_EQ (page.selectNotInstalledExpansionsButton->isVisible(), s.expansionsNotInstalled) << s.mode;
        EXPECT_EQ (drawnPixels (page, selectAllCaption) > 0, s.selectAllShown) << s.mode;
        EXPECT_EQ (fixture.selectedTitles(), "Old One");
        EXPECT_TRUE (page.selectNotUpdatedButton->filled);
    }

    // The expansions button keeps this position even in the plugins view, where it is hidden.
    EXPECT_EQ (page.selectNotInstalledExpansionsButton->getPosition(), juce::Point<int> (102, h - 35));
}

TEST (ProductsPage, StaffClickOnTheWordMarkShowsTheHelperToolVersion)
{
    // The corner reaches down to y 44: (99, 44) toggles and (99, 45) does not. (150, 20) falls on
    // the header, and a card moved over (60, 20) takes the press, so that case gives no toggle
    // either.
    struct Case { bool staff; juce::Point<int> position; bool toggles; bool cellUnderCorner = false; };
    const Case cases[] = {
        { false, { 50, 20 },  false },
        { true,  { 99, 44 },  true },
        { true,  { 99, 45 },  false },   // below the corner
        { true,  { 150, 20 }, false },   // the header takes it
        { true,  { 60, 20 },  false, true },
    };

    for (const auto& c : cases)
    {
        PageFixture fixture ({ plugIn ("Organ") });
        // Whether the user counts as staff follows from the delegate's email, built from
        // Config::staffEmailDomain.
        fixture.delegate.email = c.staff ? staffEmail() : "someone@example.com";

        // The list moved up so that its first card lies under the corner.
        if (c.cellUnderCorner)
        {
            // Moving the table up puts the card under the press point; pressAt then hands the
            // press to the cell and to the page, and the page must still not toggle.
            fixture.page.tableView.setBounds (0, -40, 400, 300);
            ASSERT_EQ (fixture.page.getComponentAt (c.position), &fixture.cell ("Organ"));
        }

        pressAt (fixture.page, c.position);
        EXPECT_EQ (fixture.page.showDebugInfo, c.toggles) << c.position.toString();

        if (c.toggles)
        {
            EXPECT_EQ (fixture.page.helperToolVersion, "") << "no helper tool: the answer is empty";
            // A second press at the same spot turns the debug info off again.
            pressAt (fixture.page, c.position);
            EXPECT_FALSE (fixture.page.showDebugInfo);
        }
    }

    // Without a controller nobody is staff.
    ProductsPage orphan (nullptr);
    // With a null delegate, the press at the point that toggles for staff in the first case leaves
    // the debug info off.
    orphan.setSize (820, 600);
    orphan.setVisible (true);
    pressAt (orphan, { 50, 20 });
    EXPECT_FALSE (orphan.showDebugInfo);
    EXPECT_TRUE (TestSupport::readLog().contains ("ProductsPage delegate is INVALID"));
}

TEST (ProductsPage, HelperToolVersionArrivesWithoutBlockingThePage)
{
    // ScopedHelper installs a helper tool for the length of the test, and the test stops if the
    // install fails.
    HelperToolSupport::ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    PageFixture fixture;
    fixture.delegate.email = staffEmail();
    pressAt (fixture.page, { 50, 20 });

    // The answer comes through the message loop, so the press has returned without it.
    EXPECT_TRUE (fixture.page.showDebugInfo);
    EXPECT_EQ (fixture.page.helperToolVersion, "-?-");
    // runLoopUntil pumps the message loop until the page holds the version
    // Config::wantedHelperVersion names.
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return fixture.page.helperToolVersion == Config::wantedHelperVersion(); }));
    EXPECT_TRUE (TestSupport::readLog().contains ("email = " + staffEmail()));
}

TEST (ProductsPage, KeysAndBackgroundClicksClearTheSelectionAndThePopup)
{
    PageFixture fixture (mixedCatalogue());
    auto& page = fixture.page;

    EXPECT_TRUE (page.keyPressed (juce::KeyPress ('a'))) << "handled without a popup";

    // A right press on a card opens the popup as a direct child of the page.
    pressCell (fixture.cell ("Old One"), { 150, 50 }, rightButton);
    ASSERT_NE (page.releaseNotesPopup, nullptr);
    EXPECT_EQ (page.releaseNotesPopup->getParentComponent(), &page);
    // The key press removes the popup, both the pointer and the ReleaseNotesComponent child.
    EXPECT_TRUE (page.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (page.releaseNotesPopup, nullptr);
    EXPECT_TRUE (UiTestSupport::childrenOfType<ReleaseNotesComponent> (page).isEmpty());

    // Three selected by a select-all button, and a popup: the background takes all of it.
    UiTestSupport::click (*page.selectNotInstalledButton);
    // The right-click leaves the selection alone: Old One stays unselected.
    pressCell (fixture.cell ("Old One"), { 150, 50 }, rightButton);
    ASSERT_EQ (fixture.selectedTitles(), "Missing A | Missing B");
    // One card is selected by hand, so the background press must clear selections made both ways.
    fixture.cell ("Current One").selected = true;

    auto& content = page.tableView.content;
    // The press lands 5 pixels inside the bottom-right corner of the table content.
    UiTestSupport::press (content, { content.getWidth() - 5, content.getHeight() - 5 });

    EXPECT_TRUE (fixture.selectedTitles().isEmpty());
    // The background press also turns off the select-all button that made the selection.
    EXPECT_FALSE (page.selectNotInstalledButton->filled);
    EXPECT_EQ (page.releaseNotesPopup, nullptr);
    EXPECT_FALSE (page.installButton.isVisible() || page.uninstallButton.isVisible());
}

TEST (ProductsPage, ClicksSelectOneCardRightClicksShowNotes)
{
    auto records = mixedCatalogue();
    records.push_back (plugIn ("Silent"));
    // Empty notes make "Silent" the card whose right-click opens nothing.
    records.back().release_notes = {};
    PageFixture fixture (records);
    auto& page = fixture.page;
    auto& old = fixture.cell ("Old One");
    auto& current = fixture.cell ("Current One");
    const juce::Point<int> body { 150, 50 };

    // A left click replaces the selection instead of adding to it.
    pressCell (old, body);
    EXPECT_EQ (fixture.selectedTitles(), "Old One");
    pressCell (current, body);
    EXPECT_EQ (fixture.selectedTitles(), "Current One");

    // Right-clicks open notes and leave the selection; empty notes open nothing.
    pressCell (old, { 200, 40 }, rightButton);
    auto* first = page.releaseNotesPopup.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getWidth(), 300);
    EXPECT_EQ (first->getHeight(), 348);
    // The popup's x is the press point in page coordinates minus 150, clamped to 15 .. page width
    // − 315. A card at x 10 pressed at 200 gives 60, which lies inside 15 .. 505 for an 820-wide
    // page.
    EXPECT_EQ (first->getX(), juce::jmin (juce::jmax (200 + old.getX() - 150, 15), page.getWidth() - 315));
    pressCell (fixture.cell ("Silent"), body, rightButton);
    // Empty notes leave the open popup in place; the pointer is unchanged.
    EXPECT_EQ (page.releaseNotesPopup.get(), first);
    pressCell (current, body, rightButton);
    EXPECT_NE (page.releaseNotesPopup, nullptr);
    // The popup for the other card replaces the first one, so only one ReleaseNotesComponent child
    // remains.
    EXPECT_EQ (UiTestSupport::childrenOfType<ReleaseNotesComponent> (page).size(), 1);
    EXPECT_EQ (fixture.selectedTitles(), "Current One");

    // A selecting click on the selected card clears it and closes the popup.
    pressCell (current, body);
    EXPECT_TRUE (fixture.selectedTitles().isEmpty());
    EXPECT_EQ (page.releaseNotesPopup, nullptr);

    // An expansion has no fold-out strip in its top-right corner: a press there selects it.
    pressCell (fixture.cell ("Pack"), { old.getWidth() - 50, 10 });
    EXPECT_EQ (fixture.selectedTitles(), "Pack");

    // Of several selected cards, a click takes only the clicked one out.
    UiTestSupport::click (*page.selectNotInstalledButton);
    pressCell (fixture.cell ("Missing A"), body);
    EXPECT_EQ (fixture.selectedTitles(), "Missing B | Silent");
    EXPECT_FALSE (page.selectNotInstalledButton->filled);
}

TEST (ProductsPage, SelectAllButtonsReplaceTheSelection)
{
    PageFixture fixture (mixedCatalogue());
    auto& page = fixture.page;

    // Each step names the clicked button and the selection and filled states expected after it.
    struct Step { MyToggleButton* button; juce::String selected; bool notUpdatedOn, notInstalledOn; };
    const Step steps[] = {
        { page.selectNotUpdatedButton.get(),   "Old One",               true,  false },
        { page.selectNotInstalledButton.get(), "Missing A | Missing B", false, true },
        { page.selectNotInstalledButton.get(), "",                      false, false },
        { page.selectNotUpdatedButton.get(),   "Old One",               true,  false },
        { page.selectNotUpdatedButton.get(),   "",                      false, false },
    };

    for (const auto& s : steps)
    {
        UiTestSupport::click (*s.button);
        EXPECT_EQ (fixture.selectedTitles(), s.selected) << s.button->text;
        EXPECT_EQ (page.selectNotUpdatedButton->filled, s.notUpdatedOn);
        EXPECT_EQ (page.selectNotInstalledButton->filled, s.notInstalledOn);
        // The button's font style follows its state: "Regular" when filled, "Light" when not.
        EXPECT_EQ (page.selectNotUpdatedButton->font.getTypefaceStyle(), s.notUpdatedOn ? "Regular" : "Light");
    }

    // The expansions button is clicked after switching to the expansions view, where it is shown.
    UiTestSupport::click (*page.expansionsTab);
    UiTestSupport::click (*page.selectNotInstalledExpansionsButton);
    // Only Pack is picked, because Packed's content file exists.
    EXPECT_EQ (fixture.selectedTitles(), "Pack");

    // A selecting click on a card turns the select-all buttons off.
    pressCell (fixture.cell ("Packed"), { 150, 50 });
    EXPECT_FALSE (page.selectNotInstalledExpansionsButton->filled);
    EXPECT_EQ (fixture.selectedTitles(), "Packed");
}

TEST (ProductsPage, ActionButtonsFollowTheFirstSelectedProduct)
{
    struct Case
    {
        const char* title;
        std::function<Product()> make;
        // An empty install text means the install button must be hidden, and width and fill are
        // then unused.
        const char* install;   // empty: hidden
        int width;
        juce::uint32 fill;
        bool uninstall;
    };

    const juce::uint32 green = 0xff4abf48, yellow = 0xfffbd53e;

    // made returns a factory, so plugIn and the preparation, with the files they create, run only
    // when c.make() is called inside the loop.
    auto made = [] (const char* title, std::function<void (Product&)> prepare)
    {
        return [title, prepare] { auto p = plugIn (title); prepare (p); return p; };
    };

    // "Half" has only its AU file, so its install text is the wider "Complete installation".
    // "Behind" has one format at 1.2.9 under 1.3.0. "Beta Build" has a build that differs on the
    // beta line. "Caps Public" has the same build change on "PUBLIC" and shows no install button.
    // "Quor" lacks only its VST file and shows none either. An expansion with its content shows
    // nothing to install.
    const Case cases[] = {
        { "Current", made ("Current", [] (Product& p) { installAllFormats (p, "1.0.0"); }), "", 0, 0, true },
        { "Half", made ("Half", [] (Product& p) { install (p, PlugInTarget::au, "1.0.0"); }), "Complete installation", 130, green, true },
        { "Absent", made ("Absent", [] (Product&) {}), "Install", 87, green, false },
        { "Behind", made ("Behind", [] (Product& p) { installAllFormats (p, "1.3.0"); install (p, PlugInTarget::au, "1.2.9");
                                                      // latestVersion is raised after the files are
                                                      // installed; only the records change.
                                                      p.latestVersion = MarnCloud::Version ("1.3.0"); }), "Update", 87, yellow, true },
        { "Beta Build", made ("Beta Build", [] (Product& p) { installAllFormats (p, "1.0.0"); p.build_group = "beta"; p.build = "7"; }),
          "Update", 87, yellow, true },
        { "Caps Public", made ("Caps Public", [] (Product& p) { installAllFormats (p, "1.0.0"); p.build_group = "PUBLIC"; p.build = "7"; }),
          "", 0, 0, true },
        { "Quor", made ("Quor", [] (Product& p) { for (auto t : { PlugInTarget::aax, PlugInTarget::au, PlugInTarget::vst3 })
                                                       install (p, t, "1.0.0"); }), "", 0, 0, true },
        { "Assets Only", made ("Assets Only", [] (Product& p) { install (p, PlugInTarget::assets); }), "Install", 87, green, true },
        { "Full Pack", [] { auto p = expansion ("Full Pack", "Parent", { "Full/a.nmx" }); installContent (p, "Full/a.nmx"); return p; },
          "", 0, 0, true },
        { "Thin Pack", [] { return expansion ("Thin Pack", "Parent", { "Thin/a.nmx" }); }, "Install", 87, green, false },
    };

    for (const auto& c : cases)
    {
        // The unselected plug-in has no files and would show "Install" if it counted, so the cases
        // with a hidden install button show that it is ignored.
        PageFixture fixture ({ plugIn ("Zzz Unselected"), c.make() });
        auto& page = fixture.page;
        fixture.cell (c.title).selected = true;
        // Selection is set directly, so pp_updateButtons must be called for the buttons to follow
        // it.
        page.pp_updateButtons();

        const juce::String wanted (c.install);
        EXPECT_EQ (page.installButton.isVisible(), wanted.isNotEmpty()) << c.title;
        EXPECT_EQ (page.uninstallButton.isVisible(), c.uninstall) << c.title;

        if (wanted.isNotEmpty())
        {
            EXPECT_EQ (page.installButton.text, wanted) << c.title;
            // The install button sits 12 pixels from the right edge and 35 from the bottom; at
            // width 87 its x is 820 − 12 − 87 = 721.
            EXPECT_EQ (page.installButton.getBounds(), juce::Rectangle<int> (820 - 12 - c.width, 600 - 35, c.width, 24)) << c.title;
            EXPECT_EQ (page.installButton.shapeColour, juce::Colour (c.fill)) << c.title;
            EXPECT_EQ (page.installButton.textColourFilled, juce::Colour (0xff091c2a)) << c.title;
        }

        if (c.uninstall)
        {
            // The uninstall button ends 10 pixels left of the install button, or at the right
            // margin when it is alone. With an 87-wide install button, right is 711 and its x is
            // 623; alone, its x is 720.
            const auto right = wanted.isNotEmpty() ? 820 - c.width - 22 : 820 - 12;
            EXPECT_EQ (page.uninstallButton.getBounds(), juce::Rectangle<int> (right - 88, 600 - 35, 87, 24)) << c.title;
        }
    }
}

TEST (ProductsPage, SelectedCountShowsBesideTheActionButtons)
{
    // A product with no binaries gets no action button.
    auto empty = [] (const char* title) { auto p = plugIn (title); p.binaries.clear(); return p; };
    PageFixture fixture ({ plugIn ("One"), plugIn ("Two"), plugIn ("Three"), empty ("Bare A"), empty ("Bare B") });
    auto& page = fixture.page;

    struct Case { juce::StringArray selected; juce::String label; };
    const Case cases[] = {
        { { "One" }, {} },
        { { "One", "Two" }, "2 selected" },
        { { "One", "Two", "Three" }, "3 selected" },
        { { "Bare A", "Bare B" }, {} },   // no action button: no count
    };

    for (const auto& c : cases)
    {
        // Every cell's selected flag is rewritten in each case, so no selection carries over from
        // the case before.
        for (auto* cell : page.cells)
            cell->selected = c.selected.contains (cell->product.title);

        page.pp_updateButtons();
        EXPECT_EQ (page.selectedLabel.isVisible(), c.label.isNotEmpty()) << c.selected.joinIntoString (",");

        if (c.label.isNotEmpty())
        {
            EXPECT_EQ (page.selectedLabel.getText(), c.label);
            // With an 87-wide install button, right is 711 and the label's x is 636.
            const auto right = 820 - page.installButton.getWidth() - 22;   // only the install button shows
            EXPECT_EQ (page.selectedLabel.getBounds(), juce::Rectangle<int> (right - 75, 600 - 29, 80, 14));
        }
    }
}

TEST (ProductsPage, InstalledProductsAndExpansionFiles)
{
    auto assetsOnly = plugIn ("Assets Only");
    install (assetsOnly, PlugInTarget::assets);
    auto vstOnly = plugIn ("Vst Only");
    install (vstOnly, PlugInTarget::vst);
    auto partial = expansion ("Partial", "Host", { "Partial/a.nmx", "Partial/b.nmx" });
    installContent (partial, "Partial/b.nmx");
    auto emptyContents = expansion ("Empty", "Host", {});
    // Host/Empty holds a file, yet the expansion lists no contents.
    HelperToolSupport::makeFile (SystemRoot::map ("/Library/Application Support/Marnholt/Host/Empty/x"));
    auto orphan = expansion ("Orphan", "", { "Partial/b.nmx" });

    PageFixture fixture;
    // Products are set without making cells; getInstalledProducts reads only this list.
    fixture.page.products = { plugIn ("Absent"), assetsOnly, vstOnly, partial, emptyContents, orphan };

    juce::StringArray titles;

    for (const auto& p : fixture.page.getInstalledProducts())
        titles.add (p.title);

    // Absent, Empty and Orphan are left out.
    EXPECT_EQ (joined (titles), "Assets Only | Vst Only | Partial");

    EXPECT_TRUE (ProductFiles::anyInstalled (partial, true));
    EXPECT_FALSE (ProductFiles::anyInstalled (emptyContents, true));
    EXPECT_FALSE (ProductFiles::anyInstalled (orphan, true));
    // With true as the second argument, "Vst Only" reports nothing installed, even though
    // getInstalledProducts lists it.
    EXPECT_FALSE (ProductFiles::anyInstalled (vstOnly, true));
}
