#pragma once

#include "cloud/MarnCloudProduct.h"
#include "cloud/Product.h"
#include "install/TypeManager.h"

#include <vector>

// Merges the account's products with what is installed into the product list the products
// page shows: all plug-ins sorted by title, then each expansion once under each of its parents
// that the account has. Message thread; the installed versions are read through the
// privileged helper tool.
class CatalogueMerge
{
public:
    // Natural order of the titles, case ignored ("Synth 9" before "Synth 10").
    static bool sortProductsByName (const MarnCloud::Product& a, const MarnCloud::Product& b);

    // The local record of a cloud record; parentName and parentTitle count only for an
    // expansion (category exactly "extension").
    static Product createProduct (const MarnCloud::Product& product, const juce::String& parentName,
                                  const juce::String& parentTitle, const TypeManager& typeManager);

    // The entry of one target. The VST entry of "quor" never names a file.
    static ProductBinary getBinary (const MarnCloud::Product& product, PlugInTarget target, const TypeManager& typeManager);

    // The whole merge; with moveSettings, old flat settings files of the plug-ins are moved
    // into their per-title folders afterwards.
    static std::vector<Product> merge (std::vector<MarnCloud::Product> records, const TypeManager& typeManager, bool moveSettings);

    // The move of old settings files: ~/Library/Application Support/Marnholt/<key>.settings
    // to .../Marnholt/<title>/<key>.settings, the same inside GarageBand's container. Only
    // into a folder that exists, never over a file, never for an unsafe title or key.
    static void moveOldSettingsFiles (const std::vector<Product>& products);
};
