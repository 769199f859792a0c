#pragma once

#include "app/CellDelegate.h"
#include "cloud/Product.h"
#include "ui/AnimatedLabel.h"
#include "ui/MarnPage.h"
#include "ui/MyTextToggleButton.h"
#include "ui/MyToggleButton.h"

#include <array>
#include <future>
#include <map>
#include <memory>
#include <vector>

class ReleaseNotesComponent;

// The list section of a product cell. A cell is only ever classified into 1, 2, 3 or 20; the
// store view's sections 10, 11 and 12 take their cells by kind.
enum sectionType : int
{
    sectionNone = 0,
    sectionNotInstalled = 1,
    sectionUpdateAvailable = 2,
    sectionInstalled = 3,
    sectionInstruments = 10,
    sectionEffects = 11,
    sectionExpansions = 12,
    sectionInstalling = 20
};

// The page of a logged-in account: its products as cards in titled sections of a scrolling
// list, a filter header with quick jumps, three view tabs, select-all and action buttons, and
// the release notes of a product in a popup. The controller makes it once, fills it on every
// catalogue load (newCellsWithProducts, reload) and empties it before the next
// (removeAllCells). Message thread only.
class ProductsPage : public MarnPage
{
public:
    class Cell;
    class MetaView;
    class FilterHeaderButton;

    // The values of VerticalTableView::viewMode.
    enum
    {
        pluginsView = 0,
        expansionsView = 1,
        exploreView = 2
    };

    class myContentDelegate
    {
    public:
        virtual ~myContentDelegate() = default;
        virtual void backgroundPressed() = 0;
    };

    class FilterHeaderDelegate
    {
    public:
        virtual ~FilterHeaderDelegate() = default;
        virtual void gotoSection (sectionType type) = 0;
    };

    // The component the list scrolls: parent of the captions and the cells. A press on its
    // empty background goes to the delegate.
    class myContent : public juce::Component
    {
    public:
        myContent();
        ~myContent() override;

        void mouseDown (const juce::MouseEvent& e) override;

        myContentDelegate* delegate = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myContent)
    };

    // A section caption: the title, and right after it a lighter subtitle.
    class AttrLabel : public juce::Component
    {
    public:
        AttrLabel();
        ~AttrLabel() override;

        void paint (juce::Graphics& g) override;

        juce::AttributedString title;
        juce::AttributedString subtitle;
        int titleWidth = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AttrLabel)
    };

    // The title above the list and the buttons that jump to a section of the current view.
    class FilterHeader : public juce::Component
    {
    public:
        static constexpr int numButtons = 6;

        FilterHeader();
        ~FilterHeader() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        FilterHeaderDelegate* delegate = nullptr;
        int mode = pluginsView;
        juce::Label titleLabel;
        std::array<std::unique_ptr<FilterHeaderButton>, numButtons> buttons;
        float lineEndX = 0.0f;
        std::array<int, numButtons> sectionTypes {};
        std::array<bool, numButtons> buttonVisible {};

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterHeader)
    };

    // The scrolling list: sorts the cells into the sections of the current view and places
    // the captions and cells in rows of as many columns as fit.
    class VerticalTableView : public juce::Viewport,
                              public myContentDelegate,
                              public FilterHeaderDelegate
    {
    public:
        VerticalTableView();
        ~VerticalTableView() override;

        void resized() override;
        void backgroundPressed() override;
        void gotoSection (sectionType type) override;

        void layout();
        void outputSection (sectionType type, AttrLabel* caption, juce::String title, juce::String subtitle,
                            unsigned int colour);
        void hideCaptions();

        myContent content;
        std::vector<Cell*> cells;   // the page's cells, not owned
        AttrLabel updateCaption;
        AttrLabel notInstalledCaption;
        AttrLabel installedCaption;
        AttrLabel instrumentsCaption;
        AttrLabel effectsCaption;
        AttrLabel expansionsCaption;
        AttrLabel installingCaption;
        int viewMode = pluginsView;
        ProductsPage* page = nullptr;
        int nextY = 16;
        int column = 0;
        int cellHeight = 103;
        int rowGap = 10;

    private:
        bool sectionShows (sectionType type, const Cell& cell) const;
        AttrLabel* captionOf (sectionType type);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalTableView)
    };

    explicit ProductsPage (CellDelegate* delegate);
    ~ProductsPage() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // After a catalogue load: the staff flag, no popup, no selection, buttons and list anew.
    void reload();

    // The action buttons for the current selection, then the page's layout.
    void pp_updateButtons();
    void pp_updateUpdateButton();
    void pp_updateUninstallButton();

    // Every select-all button off.
    void unSelectAllAllButtons();

    // Selects the cells that the pressed select-all button stands for, and no others.
    void selectAllButtonPressed (MyToggleButton* pressed);

    // One cell per record of `products`, in order, each loading its images on a thread of its
    // own; the next layout shows them.
    void newCellsWithProducts();

    // Empties the page for a new catalogue: no selection, select-all buttons off, every cell
    // deleted (a running install included: its loader, delayed steps and callbacks find the
    // cell gone), no captions.
    void removeAllCells();

    // Copies of the records that are installed on this computer, in page order.
    std::vector<Product> getInstalledProducts();

    // Removes and destroys the open release-notes popup, if any.
    void closeReleaseNotes();

    // Clears every cell's selection, repainting the cells that were selected.
    void deselectAllCells();

    // A cell's install has ended or gone: one running install less on the installing label.
    void installEnded();

    // The action buttons' clicks: install or update the selection (offering missing
    // expansions first), uninstall the selection after asking.
    void installButtonPressed();
    void uninstallButtonPressed();

    // Starts an install for every selected cell that is not installing yet: asks the cloud for
    // the download address (blocking) and hands it to a new Installer.
    void installAllSelectedCells();

    // The body of the download-address request: the JSON layout the service expects, one
    // member a line, the values escaped.
    static juce::String pluginResourceRequestBody (const juce::String& name, const juce::String& platform,
                                                   const juce::String& version, const juce::String& build);

    // The name a cell's product is asked for under: an expansion's name; a plug-in's settings
    // key, with "Drovel" asked as "dr0vel" and "Orvak" and "Orvak2" as "orvak".
    static juce::String requestNameOf (const Product& product, bool expansion);

    std::vector<Cell*> cells;   // owned
    VerticalTableView tableView;
    FilterHeader filterHeader;
    std::unique_ptr<MyTextToggleButton> pluginsTab;
    std::unique_ptr<MyTextToggleButton> expansionsTab;
    std::unique_ptr<MyTextToggleButton> exploreTab;
    std::unique_ptr<MyToggleButton> selectNotUpdatedButton;
    std::unique_ptr<MyToggleButton> selectNotInstalledButton;
    std::unique_ptr<MyToggleButton> selectNotInstalledExpansionsButton;
    CellDelegate* delegate = nullptr;
    bool showDebugInfo = false;
    juce::String helperToolVersion { "-?-" };
    MyToggleButton installButton;
    MyToggleButton uninstallButton;
    juce::Label selectedLabel;
    AnimatedLabel installingLabel;
    std::unique_ptr<ReleaseNotesComponent> releaseNotesPopup;
    std::vector<Product> products;
    std::map<juce::String, juce::Image> imageCache;
    bool isStaff = false;

private:
    std::unique_ptr<MyTextToggleButton> makeTab (const juce::String& caption, int mode);
    std::unique_ptr<MyToggleButton> makeSelectButton (const juce::String& caption, bool visible);
    void showView (int mode);
    void selectAllClicked (MyToggleButton* pressed);
    void askHelperToolVersion();
    void deleteCells();
    bool startInstall (Cell& cell);
    void uninstallAnswered (Cell& cell, std::shared_ptr<int> remaining);
    Cell* firstSelectedCell() const;
    int numSelectedCells() const;

    // The helper tool's answer to the staff overlay's question, asked off the message thread;
    // the page waits for it when it goes.
    std::future<void> helperVersionQuery;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductsPage)
};
