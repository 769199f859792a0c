/*
 * Runs the products page: a list of product cells under three tabs, select-all buttons per view,
 * and install and uninstall buttons shaped by the first selected cell. The page owns the cells
 * through `cells` and shares the same pointers with the table view, which lays them out;
 * deleteCells empties the table's list before deleting. Each selection change goes through
 * pp_updateButtons, which restyles both action buttons and then relays out the footer from their
 * visibility, widths and the selected count. A staff click in the top-left corner toggles a debug
 * line whose helper-tool version is fetched on a background thread.
 */
#include "ui/ProductsPage.h"

#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "install/helper/HelperBridge.h"
#include "ui/CustomFont.h"
#include "ui/EmbeddedImage.h"
#include "ui/ProductFiles.h"
#include "ui/ProductsPageCell.h"
#include "ui/ReleaseNotesComponent.h"

#include <algorithm>

namespace
{
const juce::Colour pageColour { 0xff3d4d58 };
const juce::Colour panelColour { 0xff091c2a };
const juce::Colour versionColour { 0xff89939a };
const juce::Colour captionColour { 0xffe0e6ea };
const juce::Colour installGreen { 0xff4abf48 };
const juce::Colour updateYellow { 0xfffbd53e };
const juce::Colour actionTextColour { 0xff091c2a };

// Scales the whole embedded image into the given rectangle, so frame pieces stretch along the
// page's edges.
void drawStretched (juce::Graphics& g, const char* resourceName, int x, int y, int w, int h)
{
    const auto image = embeddedImage (resourceName);
    g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
}

// A select-all button's on state is its filled flag; its face is regular while on and light while
// off.
void setSelectButtonOn (MyToggleButton& button, bool on)
{
    button.filled = on;
    button.font = getCustomFont (on ? fontRegular : fontLight);
    button.repaint();
}

// The look of an action button; the page's layout gives it its height and place.
void styleActionButton (MyToggleButton& button, const juce::String& caption, int width, juce::Colour fill, juce::Colour text)
{
    button.setFilledLook (caption, fill, text);
    // Only the width matters here: resized keeps it, sets the height to 24 and places the button
    // its width left of the right margin.
    button.setSize (width, 0);
    button.setVisible (true);
}
}

//==============================================================================
ProductsPage::ProductsPage (CellDelegate* cellDelegate)
    : delegate (cellDelegate)
{
    setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (tableView);
    tableView.page = this;
    // The table view scrolls its own content component and does not delete it (false).
    tableView.setViewedComponent (&tableView.content, false);
    tableView.content.delegate = &tableView;
    tableView.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffe0e6ea));

    addAndMakeVisible (filterHeader);
    filterHeader.delegate = &tableView;

    spinner.colour = juce::Colour (0xffa0a0a0);

    globalLoggerLog (delegate != nullptr ? "ProductsPage delegate is VALID" : "ProductsPage delegate is INVALID");

    // Plug-ins is the starting view: its tab is marked toggled and the table set to the same mode,
    // so showView treats it as current.
    pluginsTab = makeTab ("Plug-ins", pluginsView);
    pluginsTab->toggled = true;
    pluginsTab->repaint();
    tableView.viewMode = pluginsView;
    expansionsTab = makeTab ("Expansions", expansionsView);
    exploreTab = makeTab ("Explore", exploreView);

    // The two plug-in select buttons start visible; the expansions one stays hidden until showView
    // switches to that view.
    selectNotUpdatedButton = makeSelectButton ("Not Updated", true);
    selectNotInstalledButton = makeSelectButton ("Not Installed", true);
    selectNotInstalledExpansionsButton = makeSelectButton ("Not Installed", false);

    installButton.onClick = [this] { installButtonPressed(); };
    addChildComponent (installButton);
    // No cells exist yet, so this leaves the install button hidden.
    pp_updateUpdateButton();

    uninstallButton.setFilledLook ("Uninstall", juce::Colour (0xff89939a), juce::Colour (0xffffffff));
    addChildComponent (uninstallButton);
    pp_updateUninstallButton();
    uninstallButton.onClick = [this] { uninstallButtonPressed(); };

    resized();

    selectedLabel.setFont (getCustomFont (fontRegular).withHeight (14.0f));
    selectedLabel.setJustificationType (juce::Justification::right);
    addChildComponent (selectedLabel);

    installingLabel.setFont (getCustomFont (fontRegular).withHeight (12.0f));
    installingLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff0f0f0));
    installingLabel.setJustificationType (juce::Justification::left);
    addChildComponent (installingLabel);
}

ProductsPage::~ProductsPage()
{
    deleteCells();
}

std::unique_ptr<MyTextToggleButton> ProductsPage::makeTab (const juce::String& caption, int mode)
{
    auto tab = std::make_unique<MyTextToggleButton>();
    tab->caption = caption;
    tab->tabStyle = true;
    tab->toggled = false;
    // Each tab carries its view mode and switches to it when clicked.
    tab->onClick = [this, mode] { showView (mode); };
    addAndMakeVisible (*tab);
    return tab;
}

std::unique_ptr<MyToggleButton> ProductsPage::makeSelectButton (const juce::String& caption, bool visible)
{
    auto button = std::make_unique<MyToggleButton> (caption);
    auto* raw = button.get();
    // The page keeps the returned button as a member, so the raw pointer lives as long as the
    // handler; it tells selectAllClicked which button was hit.
    button->onClick = [this, raw] { selectAllClicked (raw); };
    addChildComponent (*button);
    button->setVisible (visible);
    return button;
}

//==============================================================================
void ProductsPage::showView (int mode)
{
    // mode is used as an index, so it must be 0, 1 or 2 in the order plug-ins, expansions,
    // explore.
    MyTextToggleButton* tabs[] = { pluginsTab.get(), expansionsTab.get(), exploreTab.get() };

    // Clicking the current tab does nothing, so the list is not laid out again.
    if (tabs[mode]->toggled)
        return;

    for (int i = 0; i < 3; ++i)
    {
        tabs[i]->toggled = (i == mode);
        tabs[i]->repaint();
    }

    tableView.viewMode = mode;
    tableView.layout();

    // The explore view shows no select-all button, matching paint, which draws "Select All:" only
    // in the other two views.
    selectNotUpdatedButton->setVisible (mode == pluginsView);
    selectNotInstalledButton->setVisible (mode == pluginsView);
    selectNotInstalledExpansionsButton->setVisible (mode == expansionsView);

    repaint();
}

void ProductsPage::resized()
{
    MarnPage::resized();

    const auto w = getWidth();
    const auto h = getHeight();

    // Example at 800 by 600: the list sits at 4,90 with size 794 by 466, leaving the bottom 44
    // pixels for the footer row at h - 35.
    tableView.setBounds (4, 90, w - 6, h - 134);
    filterHeader.setBounds (17, 46, w - 34, 42);

    pluginsTab->setBounds (215, 11, 86, 24);
    expansionsTab->setBounds (311, 11, 86, 24);
    exploreTab->setBounds (407, 11, 86, 24);

    selectNotInstalledButton->setBounds (102, h - 35, 87, 25);
    selectNotUpdatedButton->setBounds (296, h - 35, 87, 25);
    selectNotInstalledExpansionsButton->setBounds (102, h - 35, 87, 25);

    // Footer buttons are placed from the right edge leftwards; right tracks the free edge left of
    // them.
    auto right = w - 12;

    if (installButton.isVisible())
    {
        const auto bw = installButton.getWidth();
        installButton.setBounds (right - bw, h - 35, bw, 24);
        // Example at width 800 with a 130-wide install button: it spans 658 to 788 and right
        // becomes 648.
        right = w - bw - 22;
    }

    if (uninstallButton.isVisible())
    {
        // Continuing the example: uninstall spans 560 to 647 and right drops to 551.
        uninstallButton.setBounds (right - 88, h - 35, 87, 24);
        right -= 97;
    }

    // Hidden first, so the count disappears when the selection drops below two or both buttons
    // hide.
    selectedLabel.setVisible (false);

    if (installButton.isVisible() || uninstallButton.isVisible())
    {
        const auto selectedCount = numSelectedCells();

        // The count shows only for two or more selected cells, ending just left of the buttons;
        // with right at 551 it starts at 476.
        if (selectedCount >= 2)
        {
            selectedLabel.setText (juce::String (selectedCount) + " selected", juce::dontSendNotification);
            selectedLabel.setBounds (right - 75, h - 29, 80, 14);
            selectedLabel.setVisible (true);
            selectedLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe0e6ea));
        }
    }

    installingLabel.setBounds (610, 16, 150, 15);
}

void ProductsPage::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (pageColour);

    g.setColour (panelColour);
    g.fillRoundedRectangle (12.0f, 44.0f, (float) (w - 24), (float) (h - 88), 6.0f);

    drawStretched (g, "frameTopLeft_png", 3, 35, 18, 18);
    drawStretched (g, "frameTop_png", 21, 35, w - 42, 18);
    drawStretched (g, "frameTopRight_png", w - 21, 35, 18, 18);
    drawStretched (g, "frameLeft_png", 3, 53, 18, h - 106);

    drawStretched (g, "wordMarkLight_png", 14, 13, 80, 16);

    g.setColour (versionColour);
    g.setFont (getCustomFont (fontLight).withHeight (14.0f));
    // In debug mode the line shows the helper tool's version, empty until the background query
    // answers; otherwise the application's version.
    const auto versionLine = showDebugInfo ? "Privtool v" + helperToolVersion : "Helper v" + Config::applicationVersion();
    g.drawText (versionLine, juce::Rectangle<float> (104.0f, 19.0f, 120.0f, 12.0f), juce::Justification::left, true);

    if (pluginsTab->toggled || expansionsTab->toggled)
    {
        g.setColour (captionColour);
        g.setFont (getCustomFont (fontSemiBold).withHeight (19.0f));
        g.drawText ("Select All:", juce::Rectangle<float> (10.0f, (float) (h - 30), 80.0f, 14.0f),
                    juce::Justification::right, true);
    }
}

void ProductsPage::paintOverChildren (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    drawStretched (g, "frameBottomLeft_png", 3, h - 53, 18, 18);
    drawStretched (g, "frameBottom_png", 21, h - 53, w - 42, 18);

    // The corner piece is drawn from its left 24 pixels only, so it ends short of the page's
    // right edge, where the list's scroll bar runs.
    const auto corner = embeddedImage ("frameBottomRight_png");
    g.drawImage (corner, w - 21, h - 53, 12, 18, 0, 0, corner.getWidth() - 12, corner.getHeight());

    drawStretched (g, "frameRight_png", w - 21, 53, 18, h - 106);
}

//==============================================================================
void ProductsPage::mouseDown (const juce::MouseEvent& e)
{
    // The page listens to its cells' presses too; those are the cells' own business.
    if (dynamic_cast<Cell*> (e.eventComponent) != nullptr || dynamic_cast<Cell*> (e.originalComponent) != nullptr)
        return;

    // Without a delegate there is no e-mail to check, so the debug toggle cannot be reached.
    if (delegate == nullptr)
        return;

    const auto email = delegate->getEmail();
    const auto position = e.getEventRelativeTo (this).getPosition();

    // Only a staff user's click inside the top-left area, 210 wide and 45 high, toggles the debug
    // line.
    if (! Config::isStaffEmail (email) || position.x >= 210 || position.y >= 45)
        return;

    showDebugInfo = ! showDebugInfo;

    // The version is asked afresh each time debug mode is turned on.
    if (showDebugInfo)
        askHelperToolVersion();

    globalLoggerLog ("email = " + email);
    repaint();
}

void ProductsPage::askHelperToolVersion()
{
    // The tool may take up to its query time-out to answer: ask on a thread of its own and
    // show the answer when it comes. A question still out is not asked twice.
    if (helperVersionQuery.valid() && helperVersionQuery.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        return;

    // Read once, so the thread uses the same helper checked here.
    auto* helper = theHelper;

    if (helper == nullptr)
    {
        // Without a helper the debug line shows an empty version.
        helperToolVersion = {};
        return;
    }

    // The page may be gone when the answer arrives; the safe pointer lets the message-thread
    // callback skip it then.
    juce::Component::SafePointer<ProductsPage> self (this);

    // The future is kept so the check above can tell that a query is still running.
    helperVersionQuery = std::async (std::launch::async, [helper, self]
    {
        auto version = helper->getVersion();

        // The answer is handed to the message thread, where the page's fields are set and the
        // repaint is asked for.
        juce::MessageManager::callAsync ([self, version]
        {
            if (auto* page = self.getComponent())
            {
                page->helperToolVersion = version;
                page->repaint();
            }
        });
    });
}

bool ProductsPage::keyPressed (const juce::KeyPress&)
{
    // Any key closes the release notes and is reported as handled, so no key press passes on from
    // this page.
    closeReleaseNotes();
    return true;
}

void ProductsPage::closeReleaseNotes()
{
    if (releaseNotesPopup == nullptr)
        return;

    // Removed as a child before the owning pointer deletes it.
    removeChildComponent (releaseNotesPopup.get());
    releaseNotesPopup.reset();
}

void ProductsPage::installEnded()
{
    // count tracks installs in progress and is never taken below zero here.
    if (installingLabel.count > 0)
    {
        --installingLabel.count;
        installingLabel.update();
    }

    // When the last install ends, the label stops its timer and hides.
    if (installingLabel.count == 0)
    {
        installingLabel.stopTimer();
        installingLabel.setVisible (false);
    }
}

//==============================================================================
void ProductsPage::newCellsWithProducts()
{
    // Reserving first keeps the push_backs below from reallocating during the loop.
    cells.reserve (cells.size() + products.size());
    tableView.cells.reserve (tableView.cells.size() + products.size());

    for (const auto& record : products)
    {
        // Each cell is created with new and owned through `cells` until deleteCells deletes it.
        auto* cell = new Cell (record, this);
        cells.push_back (cell);
        tableView.cells.push_back (cell);
        // Added hidden to the scrolled content; the same pointer also sits in the table's list.
        tableView.content.addChildComponent (cell);
        cell->startImageLoader();
        // The page hears the cell's mouse events as well; mouseDown ignores those that come from
        // cells.
        cell->addMouseListener (this, false);
    }
}

void ProductsPage::removeAllCells()
{
    // Selection and the select-all buttons are cleared before the cells go, so no button stays on
    // for cells that no longer exist.
    deselectAllCells();
    unSelectAllAllButtons();
    deleteCells();
    tableView.hideCaptions();
}

void ProductsPage::deleteCells()
{
    // The list forgets the cells first, so nothing lays out a cell being deleted.
    tableView.cells.clear();
    // Moved out, so the member vector is already empty while its cells are deleted.
    auto gone = std::move (cells);
    cells.clear();

    for (auto* cell : gone)
    {
        // Its install goes on without it; the installing label no longer counts it.
        if (cell->isTimerRunning())
            installEnded();

        tableView.content.removeChildComponent (cell);
        delete cell;
    }
}

//==============================================================================
std::vector<Product> ProductsPage::getInstalledProducts()
{
    std::vector<Product> installed;

    for (const auto& product : products)
        if (ProductFiles::anyInstalled (product, product.parentTitle.isNotEmpty()))
            installed.push_back (product);

    return installed;
}

//==============================================================================
void ProductsPage::reload()
{
    // Recomputed on each reload from the delegate's current e-mail.
    isStaff = delegate != nullptr && Config::isStaffEmail (delegate->getEmail());

    closeReleaseNotes();
    // Reload drops any selection, so the action buttons hide before the list is laid out again.
    deselectAllCells();
    pp_updateButtons();
    tableView.layout();
}

void ProductsPage::deselectAllCells()
{
    for (auto* cell : cells)
    {
        if (cell->selected)
        {
            cell->selected = false;
            cell->repaint();
        }
    }
}

void ProductsPage::pp_updateButtons()
{
    pp_updateUpdateButton();
    pp_updateUninstallButton();
    // Both buttons' visibility and width shape the footer, so the layout runs after them.
    resized();
}

ProductsPage::Cell* ProductsPage::firstSelectedCell() const
{
    // The first selected cell in list order decides both action buttons, whatever the other
    // selected cells are.
    auto found = std::find_if (cells.begin(), cells.end(), [] (const Cell* c) { return c->selected; });
    return found != cells.end() ? *found : nullptr;
}

int ProductsPage::numSelectedCells() const
{
    return (int) std::count_if (cells.begin(), cells.end(), [] (const Cell* c) { return c->selected; });
}

void ProductsPage::pp_updateUpdateButton()
{
    auto* first = firstSelectedCell();

    // Nothing selected, or an expansion (kind 2, as selectAllButtonPressed reads it) already
    // installed: there is nothing to install.
    if (first == nullptr || (first->kind == 2 && first->extensionInstalled))
    {
        installButton.setVisible (false);
        return;
    }

    const auto& product = first->product;

    if (first->kind == 2)
    {
        styleActionButton (installButton, "Install", 87, installGreen, actionTextColour);
        return;
    }

    // Example: three format binaries with two present give any true and all false, so the button
    // reads "Complete installation".
    const auto files = ProductFiles::formatPresence (product);

    if (! files.all)
    {
        if (files.any)
            styleActionButton (installButton, "Complete installation", 130, installGreen, actionTextColour);
        else
            styleActionButton (installButton, "Install", 87, installGreen, actionTextColour);

        return;
    }

    // With every format present, Update is offered only when a newer version or a different build
    // exists.
    if (ProductFiles::hasNewerVersionOrBuild (product))
    {
        styleActionButton (installButton, "Update", 87, updateYellow, actionTextColour);
        return;
    }

    // Everything is current: the button hides and goes back to its 87-pixel width.
    installButton.setVisible (false);
    installButton.setSize (87, 0);
    resized();
}

void ProductsPage::pp_updateUninstallButton()
{
    auto* first = firstSelectedCell();

    // An installed expansion can be uninstalled; any other product can be when some binary, assets
    // included, is on disk.
    if (first == nullptr)
        uninstallButton.setVisible (false);
    else if (first->kind == 2)
        uninstallButton.setVisible (first->extensionInstalled);
    else
        uninstallButton.setVisible (ProductFiles::anyPresent (first->product));

    resized();
}

void ProductsPage::unSelectAllAllButtons()
{
    for (auto* button : { selectNotUpdatedButton.get(), selectNotInstalledButton.get(), selectNotInstalledExpansionsButton.get() })
        setSelectButtonOn (*button, false);
}

void ProductsPage::selectAllClicked (MyToggleButton* pressed)
{
    // The pressed button flips while all others go off, so at most one select-all button is on.
    const auto on = ! pressed->filled;
    unSelectAllAllButtons();
    setSelectButtonOn (*pressed, on);

    selectAllButtonPressed (pressed);
}

void ProductsPage::selectAllButtonPressed (MyToggleButton* pressed)
{
    // Reads the state that selectAllClicked has just set.
    const auto on = pressed->filled;

    for (auto* cell : cells)
    {
        const auto isExpansion = cell->kind == 2;
        auto select = false;

        // Every cell is set explicitly, so cells outside the chosen group are deselected, and
        // turning the button off deselects all.
        if (pressed == selectNotUpdatedButton.get())
            select = on && cell->section == sectionUpdateAvailable && ! isExpansion;
        else if (pressed == selectNotInstalledButton.get())
            select = on && cell->section == sectionNotInstalled && ! isExpansion;
        else if (pressed == selectNotInstalledExpansionsButton.get())
            select = on && cell->section == sectionNotInstalled && isExpansion && ! cell->isInstalled();

        cell->selected = select;
        cell->repaint();
    }

    pp_updateButtons();
}

