/*
 * Turns the cloud's product records into the page's Product list. merge sorts the records by title
 * and prepares each one's local versions. It then builds a Product with createProduct for every
 * non-expansion and, after those, one for each expansion per parent that is itself in the list;
 * getBinary fills in each record's binaries. With moveSettings it finally moves the flat settings
 * files of top-level products into their per-title place, never overwriting a file that is already
 * there.
 */
#include "cloud/CatalogueMerge.h"

#include "app/GlobalLogger.h"
#include "cloud/ProductSettingsFile.h"

#include <algorithm>
#include <cstdio>

bool CatalogueMerge::sortProductsByName (const MarnCloud::Product& a, const MarnCloud::Product& b)
{
    // Natural, case-insensitive order: "Synth 2" sorts before "Synth 10".
    return a.title.compareNatural (b.title, false) < 0;
}

ProductBinary CatalogueMerge::getBinary (const MarnCloud::Product& product, PlugInTarget target, const TypeManager& typeManager)
{
    // The "quor" product never gets a VST binary; the entry keeps its place with an empty file and
    // a default Version.
    if (product.name == "quor" && target == PlugInTarget::vst)
        return { target, juce::File(), MarnCloud::Version() };

    // localVersion must already be filled by initLocalVersions, which merge calls on every record
    // before any createProduct.
    return { target, product.fetchLocalFile (target, typeManager), product.localVersion[toIndex (target)] };
}

Product CatalogueMerge::createProduct (const MarnCloud::Product& product, const juce::String& parentName,
                                       const juce::String& parentTitle, const TypeManager& typeManager)
{
    Product record;
    record.title = product.title;
    record.subtitle = product.subtitle;
    record.name = product.name;
    record.key = product.local_key_name;
    record.icon = product.icon;
    record.ui_image = product.ui_image;
    record.nameNoSpaces = record.title.replace (" ", "");
    record.latestVersion = MarnCloud::Version (product.version);
    record.build = product.build;
    record.build_group = product.build_group;
    record.beta = product.beta;
    record.isPublic = product.isPublic;

    record.installedBuild = MarnCloud::Product::getValueFromSettings (record.title, record.key, "build");

    // A product with no stored build counts as build "1".
    if (record.installedBuild.isEmpty())
        record.installedBuild = "1";

    record.category = product.category;
    record.product_page_url = product.product_page_url;
    record.has_manual = product.has_manual;
    record.release_notes = product.release_notes;
    record.filesize = product.filesize;

    if (record.category == "extension")
    {
        // Expansions replace the cloud subtitle with their parent's title, so one record merged
        // under two parents gets two different subtitles.
        record.subtitle = "Expansion for " + parentTitle;
        record.parentName = parentName;
        record.parentTitle = parentTitle;
    }

    if (auto* contents = product.getContents())
        for (const auto& entry : *contents)
            record.contents.push_back (entry.toString());

    // One binary for each active plug-in format, in format order, then the assets entry last
    // whatever the active types are.
    for (int t = 0; t < numPlugInFormats; ++t)
        if (typeManager.active[t])
            record.binaries.push_back (getBinary (product, plugInTargetAt (t), typeManager));

    record.binaries.push_back (getBinary (product, PlugInTarget::assets, typeManager));
    return record;
}

std::vector<Product> CatalogueMerge::merge (std::vector<MarnCloud::Product> records, const TypeManager& typeManager, bool moveSettings)
{
    // This sort of the copy fixes the order of both groups: top-level products first, then
    // expansions, each group in title order.
    std::sort (records.begin(), records.end(), sortProductsByName);

    std::vector<Product> list;
    list.reserve (records.size());

    for (auto& record : records)
    {
        record.initLocalVersions (typeManager);

        if (record.category != "extension")
            list.push_back (createProduct (record, {}, {}, typeManager));
    }

    for (const auto& record : records)
    {
        if (record.category != "extension" || record.getParents() == nullptr)
            continue;

        for (const auto& parent : *record.getParents())
        {
            auto parentName = parent["name"].toString();
            auto parentTitle = parent["title"].toString();

            if (parentName.isEmpty())
                continue;

            // An expansion whose parent is not a top-level product of this catalogue is dropped;
            // one with two parents that are both present appears twice.
            auto present = std::any_of (list.begin(), list.end(), [&] (const Product& p) { return p.name == parentName; });

            if (! present)
                continue;

            globalLoggerLog ("parents name " + parentName);
            globalLoggerLog ("parents title " + parentTitle);
            list.push_back (createProduct (record, parentName, parentTitle, typeManager));
        }
    }

    if (moveSettings)
        moveOldSettingsFiles (list);

    return list;
}

void CatalogueMerge::moveOldSettingsFiles (const std::vector<Product>& products)
{
    using ProductSettingsFile::Location;

    for (const auto& product : products)
    {
        if (product.parentName.isNotEmpty())
            continue;

        if (! ProductSettingsFile::namesAreSafe (product.title, product.key, "moveSettings"))
            continue;

        for (auto location : { Location::perTitle, Location::garageBand })
        {
            // The old flat file lies directly in the root of the same tree.
            auto source = ProductSettingsFile::root (location).getChildFile (product.key + ".settings");
            auto destination = ProductSettingsFile::file (location, product.title, product.key);

            // The move happens only when the old file exists and nothing is at the destination
            // yet, so a second run, or an existing per-title file, leaves both files alone.
            if (! source.existsAsFile() || destination.exists())
                continue;

            std::printf ("MOVESETTINGS:<%s> -> <%s>\n", source.getFullPathName().toRawUTF8(),
                         destination.getFullPathName().toRawUTF8());
            // Flushed so the line reaches standard output before the file is moved.
            std::fflush (stdout);
            source.moveFileTo (destination);
        }
    }
}
