// The products page with the stand-in cloud's demo catalogue, fetched and merged as the
// application does it, with some products installed under the sandbox's system root.

#include "SnapshotSupport.h"

#include "ProductsPageDemo.h"
#include "StandInCellDelegate.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "platform/SystemRoot.h"
#include "ui/ProductsPage.h"
#include "ui/ProductsPageCell.h"

#include <iostream>

namespace
{
void press (juce::Component& component, juce::Point<int> position, juce::ModifierKeys button)
{
    component.mouseDown (UiTestSupport::mouseEvent (component, position, button));
}

void click (juce::Button& button)
{
    button.triggerClick();
    TestSupport::runLoopFor (50);
}

// Places the files of some products and sets the versions their bundles would report (there
// is no helper tool here to read them): an update, an installed plug-in, a partly installed
// one, and an installed expansion.
void installSome (std::vector<Product>& products)
{
    auto place = [] (const juce::String& path, bool folder)
    {
        auto file = SystemRoot::map (path);
        folder ? file.createDirectory() : file.create();
    };

    for (auto& p : products)
    {
        const juce::String current (p.latestVersion.toString());
        const auto installedAt = p.title == "Big Organ 2" ? juce::String ("2.0.3")
                               : p.title == "Drovel" || p.title == "Halvard 10" ? current
                               : juce::String();

        for (auto& b : p.binaries)
        {
            const auto onlyAu = p.title == "Echo Field" && b.target == PlugInTarget::au;

            if ((installedAt.isNotEmpty() || onlyAu) && b.target != PlugInTarget::assets && b.localFile.getFullPathName().isNotEmpty())
            {
                place (b.localFile.getFullPathName(), true);
                b.installed = MarnCloud::Version (onlyAu ? current : installedAt);
            }
        }

        if (p.title == "Nordic Choir" && p.parentTitle == "Big Organ 2")
            for (auto& entry : p.contents)
                place ("/Library/Application Support/Marnholt/" + p.parentTitle + "/" + entry, false);
    }
}

ProductsPage::Cell* cellTitled (const ProductsPage& page, const juce::String& title)
{
    for (auto* cell : page.cells)
        if (cell->product.title == title)
            return cell;

    return nullptr;
}

struct ShownPage
{
    ShownPage (const std::vector<Product>& products, const juce::String& email, int width, int height)
        : backdrop (width, height)
    {
        delegate.email = email;
        addPage (backdrop, page);
        page.products = products;
        page.newCellsWithProducts();
        page.reload();

        TestSupport::runLoopUntil ([this] { return everyCardHasItsImages (page); }, 20000);
    }

    ProductsPage::Cell& cell (const juce::String& title) const
    {
        auto* found = cellTitled (page, title);
        jassert (found != nullptr);
        return *found;
    }

    StandInCellDelegate delegate;
    Backdrop backdrop;
    ProductsPage page { &delegate };
};
}

bool productsPages (const juce::File& folder)
{
    DevServerProcess server;

    if (! server.isRunning())
    {
        std::cerr << "devserver did not start" << std::endl;
        return false;
    }

    auto customer = fetchMergedCatalogue (server, "demo@example.com");
    auto staff = fetchMergedCatalogue (server, "staff@marnholt.example");

    if (customer.empty() || staff.empty())
    {
        std::cerr << "no catalogue from devserver" << std::endl;
        return false;
    }

    installSome (customer);
    installSome (staff);
    auto ok = true;

    {
        ShownPage shown (customer, "demo@example.com", 820, 600);
        ok = save (shown.backdrop, folder, "products-plugins") && ok;

        // A selected card with its install and uninstall buttons, and a folded-out card.
        auto& organ = shown.cell ("Big Organ 2");
        press (organ, { 150, 50 }, juce::ModifierKeys::leftButtonModifier);
        auto& drovel = shown.cell ("Drovel");
        press (drovel, { drovel.getWidth() - 40, 10 }, juce::ModifierKeys::leftButtonModifier);
        shown.page.tableView.gotoSection (sectionUpdateAvailable);
        ok = save (shown.backdrop, folder, "products-plugins-selected") && ok;

        press (organ, { 200, 40 }, juce::ModifierKeys::rightButtonModifier);
        TestSupport::runLoopFor (100);
        ok = save (shown.backdrop, folder, "products-release-notes") && ok;

        shown.page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));   // closes the notes
        click (*shown.page.expansionsTab);
        ok = save (shown.backdrop, folder, "products-expansions") && ok;

        click (*shown.page.exploreTab);
        ok = save (shown.backdrop, folder, "products-explore") && ok;
    }

    {
        // A staff account: both releases in the update card, the build line and the tool's
        // version in the corner.
        ShownPage shown (staff, "staff@marnholt.example", 1240, 800);
        auto& organ = shown.cell ("Big Organ 2");
        press (organ, { organ.getWidth() - 40, 10 }, juce::ModifierKeys::leftButtonModifier);
        press (shown.page, { 50, 20 }, juce::ModifierKeys::leftButtonModifier);
        TestSupport::runLoopFor (100);
        ok = save (shown.backdrop, folder, "products-staff-wide") && ok;
    }

    // The fold-outs' delayed fold-ins are still pending: let them run out before the end.
    TestSupport::runLoopFor (5200);
    return ok;
}
