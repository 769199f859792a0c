#pragma once

#include "cloud/Version.h"
#include "install/TypeManager.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace MarnCloud
{
// One product as the cloud API's product list describes it, completed on the message thread
// with the versions installed on this computer (initLocalVersions). Missing or null JSON keys
// read as empty text, false, 0 or no list.
class Product
{
public:
    Product() = default;

    // One element of the product-list array; anything but an object gives the defaults.
    // Safe on any thread.
    explicit Product (const juce::var& json);

    juce::String title;
    juce::String subtitle;
    juce::String name;
    juce::String local_key_name;   // the product's settings name
    juce::String icon;
    juce::Image iconImage;
    juce::String ui_image;
    juce::Image uiImage;
    std::vector<Version> versions;
    Version localVersion[numPlugInTargets];   // installed version per PlugInTarget
    bool versionMismatch = false;
    juce::String version;
    juce::String build;
    juce::String build_group;
    bool beta = false;
    bool isPublic = false;
    juce::String category;

    // The reply's "parents" and "contents" lists, shared by reference with the reply (void
    // when missing or not a list): copies of the record keep them alive.
    juce::var parents;
    juce::var contents;

    juce::String product_page_url;
    bool has_manual = false;
    juce::String release_notes;
    juce::int64 filesize = 0;

    const juce::Array<juce::var>* getParents() const  { return parents.getArray(); }
    const juce::Array<juce::var>* getContents() const { return contents.getArray(); }

    // Fills localVersion and versionMismatch from the installed bundles, each version read
    // through the privileged helper tool. Message thread.
    void initLocalVersions (TypeManager typeManager);

    // One key of the product's settings file: the per-title file first, then GarageBand's
    // copy. Empty when neither holds it, or when title or key is not a safe name.
    static juce::String getValueFromSettings (juce::String title, juce::String key, juce::String valueKey);

    // Logs every key, then every value, of an open properties file.
    static void debugprintPropertiesFile (juce::PropertiesFile* file);

    // Where this product's file of target is, or would be, on this computer ("/Library/..."
    // text). No path for a title or settings name that would leave the folder.
    juce::File fetchLocalFile (PlugInTarget target, TypeManager typeManager) const;

    // The bundle name of a title: its folder title without blanks.
    static juce::String bundleNameOf (const juce::String& title);
};
}
