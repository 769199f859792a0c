#pragma once

#include "install/Installer.h"
#include "ui/ProductsPage.h"
#include "ui/ProductsPageMetaView.h"

#include <atomic>
#include <memory>

// One product card of the products page: picture, icon, title and subtitle, a status line in
// the colour of its section, a ribbon for beta and custom builds, a per-format view that folds
// out from the top-right corner, a "Stop" button while the product installs and a "User
// manual" button. A click selects it, a right-click shows its release notes. While an install
// runs, a 100 ms timer follows it and reports its end.
//
// The cell lives until the next catalogue load or the page's end. Nothing that runs later (the
// image loader, the fold-in, posted repaints, the install road's callbacks) keeps a plain
// pointer to it.
class ProductsPage::Cell : public juce::Component,
                           public juce::Timer
{
public:
    Cell (const Product& product, ProductsPage* page);
    ~Cell() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Every content file of the expansion is present. Does not store the answer.
    bool checkExtensionAllfilesInstalled();

    // "v" and the lowest installed version among the product's formats, with the installed
    // build in brackets when asked for.
    juce::String getVersionString (bool withBuild);

    // Every format file is present.
    bool isInstalled();

    // Fetches the icon and the picture on a thread of its own (the page's image cache first);
    // the decoded images reach the cell and the cache on the message thread.
    void startImageLoader();

    // The "User manual" button's click: downloads the manual and opens it, or in the store
    // view opens the product's web page.
    void manualButtonClicked();

    // After an install: the installed version of every format read again from its bundle.
    void refreshInstalledVersions();

    CellDelegate* delegate = nullptr;
    int section = sectionNone;
    bool installing = false;
    int kind = 0;   // 0 instrument, 1 effect, 2 expansion
    bool selected = false;
    MetaView metaView;
    ProductsPage* page = nullptr;
    Product product;
    std::shared_ptr<Installer> installer;   // the download thread keeps its own reference
    MyToggleButton stopButton;
    MyToggleButton manualButton;
    bool installOk = true;
    bool installStopped = false;
    juce::String installMessage;
    std::atomic<float> progress { 0.0f };   // the fraction shown

    // Where the running install's download thread leaves its fraction; the cell's timer takes
    // it from there, so the thread never needs the cell.
    std::shared_ptr<std::atomic<float>> installProgress;
    bool metaVisible = false;
    int metaShowCount = 0;
    bool extensionInstalled = false;

private:
    bool inMetaZone (juce::Point<float> position) const;
    void toggleMetaView();
    void selectByClick();
    void openReleaseNotes (juce::Point<float> position);
    void reportInstallEnd();
    void takeImages (const juce::Image* icon, const juce::Image* picture);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Cell)
};
