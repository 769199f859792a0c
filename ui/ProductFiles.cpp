#include "ui/ProductFiles.h"

#include "platform/SystemRoot.h"

#include <algorithm>

namespace ProductFiles
{
bool isPresent (const ProductBinary& binary)
{
    const auto path = binary.localFile.getFullPathName();
    return path.isNotEmpty() && SystemRoot::exists (path);
}

bool isFormatBinary (const ProductBinary& binary)
{
    return binary.target != PlugInTarget::assets;
}

bool anyPresent (const Product& product)
{
    return std::any_of (product.binaries.begin(), product.binaries.end(), isPresent);
}

bool anyFormatPresent (const Product& product)
{
    return std::any_of (product.binaries.begin(), product.binaries.end(),
                        [] (const ProductBinary& b) { return isFormatBinary (b) && isPresent (b); });
}

bool allFormatsPresent (const Product& product)
{
    return std::all_of (product.binaries.begin(), product.binaries.end(), [&product] (const ProductBinary& b)
    {
        const auto notBuilt = product.title == "Quor" && b.target == PlugInTarget::vst;
        return ! isFormatBinary (b) || notBuilt || isPresent (b);
    });
}

bool hasNewerVersionOrBuild (const Product& product)
{
    const auto olderFormat = std::any_of (product.binaries.begin(), product.binaries.end(), [&product] (const ProductBinary& b)
    {
        return isFormatBinary (b) && b.installed.invalid == 0 && b.installed < product.latestVersion;
    });

    return olderFormat
        || (product.build_group.toLowerCase() != "public" && product.build != product.installedBuild);
}

juce::String expansionFilePath (const juce::String& parentTitle, const juce::String& entry)
{
    return juce::File ("/Library/Application Support/Marnholt/" + parentTitle + "/" + entry).getFullPathName();
}
}
