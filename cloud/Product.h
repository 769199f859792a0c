#pragma once

#include "cloud/Version.h"
#include "install/PlugInTarget.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One plug-in format of one product: where its file is expected on this computer, and the
// version found there (invalid when none).
struct ProductBinary
{
    PlugInTarget target = PlugInTarget::aax;
    juce::File localFile;
    MarnCloud::Version installed;
};

// The record of one product as the products page holds, shows and acts on it: the cloud's
// data plus what this computer knows. A plain value; copies share nothing but image pixels.
struct Product
{
    juce::String title;
    juce::String subtitle;         // an expansion's: "Expansion for " + parentTitle
    juce::String name;             // the cloud's identifier; parents are matched by it
    juce::String nameNoSpaces;     // title without blanks
    juce::String key;              // settings name (local_key_name)
    juce::Image iconImage;
    juce::Image uiImage;
    juce::String icon;
    juce::String ui_image;
    std::vector<ProductBinary> binaries;   // formats switched on in target order, then assets
    MarnCloud::Version latestVersion;
    juce::String build;
    juce::String installedBuild;   // "build" of the product's settings file, "1" without one
    juce::String category;         // "instrument", "effect" or "extension"
    juce::String parentName;       // expansions only
    juce::String parentTitle;      // expansions only; also their folder's name
    std::vector<juce::String> contents;
    juce::String product_page_url;
    juce::String release_notes;
    bool has_manual = false;
    juce::String build_group;
    bool beta = false;
    bool isPublic = true;
    juce::int64 filesize = 0;
};
