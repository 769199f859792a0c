/*
 * Answers presence and update questions about a product record by testing the binaries' paths and
 * the expansion content paths in the file system on every call, and by comparing version and build
 * fields of the record.
 */
#include "ui/ProductFiles.h"

#include "install/TypeManager.h"
#include "platform/SystemRoot.h"

#include <algorithm>

namespace ProductFiles
{
bool isPresent (const ProductBinary& binary)
{
    return SystemRoot::exists (binary.localFile.getFullPathName());
}

bool isFormatBinary (const ProductBinary& binary)
{
    return binary.target != PlugInTarget::assets;
}

bool anyPresent (const Product& product)
{
    return std::any_of (product.binaries.begin(), product.binaries.end(), isPresent);
}

bool anyInstalled (const Product& product, bool expansion)
{
    if (! expansion)
        return anyPresent (product);

    if (product.parentTitle.isEmpty())
        return false;

    // Only the expansion's content list is checked, under the parent's folder; its binaries are
    // ignored. The result is true as soon as one entry exists.
    return std::any_of (product.contents.begin(), product.contents.end(), [&product] (const juce::String& entry)
    {
        return SystemRoot::exists (expansionFilePath (product.parentTitle, entry));
    });
}

juce::String fileNameOf (const juce::String& title)
{
    return title == "Drovel" ? juce::String ("dr0vel") : title;
}

FormatPresence formatPresence (const Product& product)
{
    FormatPresence presence;

    for (const auto& binary : product.binaries)
    {
        if (! isFormatBinary (binary))
            continue;

        const auto present = isPresent (binary);
        // For the one title without a VST build, a missing VST binary does not clear `all`, though
        // it still adds nothing to `any`.
        const auto notBuilt = product.title == "Quor" && binary.target == PlugInTarget::vst;
        presence.any = presence.any || present;
        // Example: three format binaries with one absent give any true and all false; with none
        // present, any stays false and all turns false.
        presence.all = presence.all && (present || notBuilt);
    }

    return presence;
}

bool hasNewerVersionOrBuild (const Product& product)
{
    const auto olderFormat = std::any_of (product.binaries.begin(), product.binaries.end(), [&product] (const ProductBinary& b)
    {
        // A binary whose installed version is flagged invalid is left out, so an unreadable
        // version never counts as older.
        return isFormatBinary (b) && b.installed.invalid == 0 && b.installed < product.latestVersion;
    });

    // Off the public build group the builds are compared for plain inequality, so any different
    // build counts, older or newer.
    return olderFormat
        || (product.build_group.toLowerCase() != "public" && product.build != product.installedBuild);
}

juce::String expansionFilePath (const juce::String& parentTitle, const juce::String& entry)
{
    return juce::File (makerDataFolder + "/" + parentTitle + "/" + entry).getFullPathName();
}
}
