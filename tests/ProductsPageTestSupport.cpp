/*
 * Builds product records by hand, puts their files under the test's system root, and drives a
 * products page fixture for the page tests. plugIn fills every field the tests read and gives one
 * binary entry per plug-in format plus an assets entry, and expansion starts from it and adds a
 * parent and contents. install and installContent create the mapped files, and install also
 * records a version on the matching entries, so records are prepared before a fixture loads them.
 * PageFixture sizes and shows the page, load replaces its cells, and cell and selectedTitles read
 * back what the tests compare.
 */
#include "ProductsPageTestSupport.h"

#include "app/Config.h"
#include "platform/SystemRoot.h"

#include <gtest/gtest.h>

namespace ProductsPageTestSupport
{
juce::String staffEmail()
{
    return "boss@" + Config::staffEmailDomain();
}

juce::String joined (const juce::StringArray& texts)
{
    return texts.joinIntoString (" | ");
}

Product plugIn (const juce::String& title, const juce::String& category)
{
    Product p;
    p.title = title;
    p.subtitle = "A " + category;
    // The name is lower-cased with spaces removed, while the key keeps its case: "Old One" gives
    // name "oldone" and key "OldOne", and the key names each binary file and the assets folder.
    p.name = title.toLowerCase().removeCharacters (" ");
    p.key = title.removeCharacters (" ");
    p.nameNoSpaces = p.key;
    p.category = category;
    p.latestVersion = MarnCloud::Version ("1.0.0");
    p.build = "1";
    p.installedBuild = "1";
    p.build_group = "public";
    p.release_notes = "Notes of " + title;

    // The default types decide, through getPluginLocation, the folder each format's file belongs
    // in.
    const auto types = TypeManager::withDefaults();

    for (int t = 0; t < numPlugInFormats; ++t)
    {
        const auto target = plugInTargetAt (t);
        // Each entry holds the target, the path "<format folder>/<key>.<extension>" and an empty
        // installed version; no file is created here.
        p.binaries.push_back ({ target, getPluginLocation (target, types).getChildFile (p.key + "." + getPlugInTargetExtension (target)), {} });
    }

    // This path is absolute and unmapped; install maps it through SystemRoot::map only when the
    // file is made.
    p.binaries.push_back ({ PlugInTarget::assets,
                            juce::File ("/Library/Application Support/Marnholt/" + p.key + "/appdata/Assets.mna"), {} });
    return p;
}

Product expansion (const juce::String& title, const juce::String& parentTitle, std::vector<juce::String> contents)
{
    auto p = plugIn (title, "extension");
    p.subtitle = "Expansion for " + parentTitle;
    p.parentTitle = parentTitle;
    // The parent name is derived the same way as plugIn's name, so "Current One" gives
    // "currentone".
    p.parentName = parentTitle.toLowerCase().removeCharacters (" ");
    p.contents = std::move (contents);
    return p;
}

void install (Product& product, PlugInTarget target, const juce::String& version)
{
    for (auto& binary : product.binaries)
    {
        if (binary.target != target)
            continue;

        // Every binary whose target matches is handled, not just the first one.
        auto file = SystemRoot::map (binary.localFile.getFullPathName());
        // Plug-in formats are bundles, so a directory is made; only the assets entry is a plain
        // file. A failing ASSERT_TRUE returns from install only, and the caller carries on.
        ASSERT_TRUE (target == PlugInTarget::assets ? file.create().wasOk() : file.createDirectory().wasOk());
        binary.installed = MarnCloud::Version (version);
    }
}

void installAllFormats (Product& product, const juce::String& version)
{
    for (int t = 0; t < numPlugInFormats; ++t)
        install (product, plugInTargetAt (t), version);
}

void installContent (const Product& expansionRecord, const juce::String& entry)
{
    // The folder uses parentTitle as written, spaces kept, unlike parentName.
    auto file = SystemRoot::map ("/Library/Application Support/Marnholt/" + expansionRecord.parentTitle + "/" + entry);
    ASSERT_TRUE (file.create().wasOk());
}

PageFixture::PageFixture (std::vector<Product> records, int width, int height)
{
    page.setSize (width, height);
    page.setVisible (true);
    load (std::move (records));
}

PageFixture::~PageFixture() = default;

void PageFixture::load (std::vector<Product> records)
{
    // The old cells are removed and the page reloaded before products is replaced; the second
    // reload lays out the cells newCellsWithProducts made for the new records.
    page.removeAllCells();
    page.reload();
    page.products = std::move (records);
    page.newCellsWithProducts();
    page.reload();
}

ProductsPage::Cell& PageFixture::cell (const juce::String& title) const
{
    for (auto* c : page.cells)
        if (c->product.title == title)
            return *c;

    // ADD_FAILURE does not stop the test, so a reference must still be returned, and the first
    // cell is given.
    ADD_FAILURE() << "no cell " << title;
    return *page.cells.front();
}

// Titles come in page.cells order; with nothing selected the result is the empty string.
juce::String PageFixture::selectedTitles() const
{
    juce::StringArray titles;

    for (auto* c : page.cells)
        if (c->selected)
            titles.add (c->product.title);

    return joined (titles);
}
}
