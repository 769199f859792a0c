/*
 * Builds one product record from an element of the cloud's product list and completes it with what
 * this computer holds. Every path from a title or settings name goes through fetchLocalFile, which
 * refuses a name that would leave its folder and returns an empty file instead. initLocalVersions
 * uses those paths to read the installed version of each plug-in target. getValueFromSettings
 * reads the product's settings through ProductSettingsFile: the per-title file first, then
 * GarageBand's copy.
 */
#include "cloud/MarnCloudProduct.h"

#include "app/GlobalLogger.h"
#include "cloud/ProductSettingsFile.h"
#include "install/helper/HelperBridge.h"
#include "platform/SystemRoot.h"

#include <cstdio>

namespace MarnCloud
{
namespace
{
juce::String textOf (const juce::var& json, const char* key)
{
    return json[key].toString();
}

juce::var listOf (const juce::var& json, const char* key)
{
    auto value = json[key];
    // A key that is present but not a list becomes void, so getParents and getContents return no
    // list.
    return value.isArray() ? value : juce::var();
}
}

Product::Product (const juce::var& json)
{
    if (! json.isObject())
        return;

    title = textOf (json, "title");
    subtitle = textOf (json, "subtitle");
    name = textOf (json, "name");
    local_key_name = textOf (json, "local_key_name");
    icon = textOf (json, "icon");
    ui_image = textOf (json, "ui_image");
    version = textOf (json, "version");
    build = textOf (json, "build");
    build_group = textOf (json, "build_group");
    beta = (bool) json["beta"];
    isPublic = (bool) json["public"];
    category = textOf (json, "category");
    parents = listOf (json, "parents");
    contents = listOf (json, "contents");
    product_page_url = textOf (json, "product_page_url");
    has_manual = (bool) json["has_manual"];
    release_notes = textOf (json, "release_notes");
    filesize = (juce::int64) json["filesize"];
}

void Product::initLocalVersions (TypeManager typeManager)
{
    int firstInstalled = -1;
    // firstInstalled stays -1 until some target's bundle is found; installed starts all false.
    bool installed[numPlugInTargets] {};

    for (int t = 0; t < numPlugInTargets; ++t)
    {
        auto path = fetchLocalFile (plugInTargetAt (t), typeManager).getFullPathName();

        // An empty path (a refused name) or a missing bundle leaves that target's version
        // untouched and its flag false.
        if (path.isEmpty() || ! SystemRoot::exists (path))
            continue;

        installed[t] = true;

        if (firstInstalled < 0)
            firstInstalled = t;

        juce::String plistPath = path + "/Contents/Info.plist";
        localVersion[t] = Version (getVersionFromPlist (plistPath));
    }

    // With nothing installed only stderr is told; localVersion and versionMismatch keep their
    // earlier values.
    if (firstInstalled < 0)
    {
        std::fprintf (stderr, "Plug-in %s is not installed\n", title.toRawUTF8());
        return;
    }

    // Each installed target is compared with the first one found, e.g. AU 2.1.0 against VST3 2.0.9
    // sets the flag.
    for (int t = firstInstalled; t < numPlugInTargets; ++t)
        if (installed[t] && ! localVersion[t].hasSameNumbers (localVersion[firstInstalled]))
            versionMismatch = true;
}

juce::String Product::getValueFromSettings (juce::String title, juce::String key, juce::String valueKey)
{
    using ProductSettingsFile::Location;

    // Checked before any path is built, so neither name can reach outside the Marnholt folders.
    if (! ProductSettingsFile::namesAreSafe (title, key, "getValueFromSettings"))
        return {};

    // The old flat file only names itself in the log; reading it would change nothing.
    globalLoggerLog ("PropertiesFile " + ProductSettingsFile::file (Location::flat, title, key).getFullPathName());

    // doNotSave is true: the file is only read and never written back.
    auto perTitle = ProductSettingsFile::open (Location::perTitle, title, key, true);
    globalLoggerLog ("PropertiesFile2 " + perTitle->getFile().getFullPathName());
    debugprintPropertiesFile (perTitle.get());

    auto value = perTitle->getValue (valueKey, {});

    if (value.isNotEmpty())
        return value;

    // Reached only when the per-title file has no value; empty when GarageBand's copy lacks it
    // too.
    return ProductSettingsFile::open (Location::garageBand, title, key, true)->getValue (valueKey, {});
}

void Product::debugprintPropertiesFile (juce::PropertiesFile* file)
{
    if (file == nullptr)
        return;

    auto all = file->getAllProperties();

    for (auto& key : all.getAllKeys())
        globalLoggerLog ("prop key: " + key);

    for (auto& value : all.getAllValues())
        globalLoggerLog ("prop value: " + value);
}

juce::String Product::bundleNameOf (const juce::String& title)
{
    // For example "Synth Pad" gives "SynthPad", and "Drovel" first becomes "Dr0vel".
    return ProductSettingsFile::folderTitle (title).replace (" ", "");
}

juce::File Product::fetchLocalFile (PlugInTarget target, TypeManager typeManager) const
{
    auto folder = getPluginLocation (target, typeManager);
    // Assets live in a folder named by the settings name; every other target is a bundle named by
    // the title plus the target's extension.
    auto child = target == PlugInTarget::assets ? local_key_name
                                                : bundleNameOf (title) + "." + getPlugInTargetExtension (target);

    // Only the child name is checked; the folder itself comes from getPluginLocation.
    if (! ProductSettingsFile::isSafeName (child))
    {
        globalLoggerLog ("fetchLocalFile: refused name <" + child + ">");
        return {};
    }

    if (target == PlugInTarget::assets)
        return folder.getChildFile (child).getChildFile ("appdata").getChildFile ("Assets.mna");

    return folder.getChildFile (child);
}
}
