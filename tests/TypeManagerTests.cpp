/*
 * Checks the default plug-in types: each format's file extension, display name and install
 * location, and that saving writes an active flag and a path for every format.
 */
#include "TestSupport.h"

#include "install/TypeManager.h"

#include <gtest/gtest.h>

TEST (TypeManager, DefaultsKeysAndLocations)
{
    auto types = TypeManager::withDefaults();

    struct Case { PlugInTarget target; const char* ext; const char* name; const char* folder; const char* location; };
    const Case cases[] = {
        { PlugInTarget::aax, "aaxplugin", "AAX", "/Library/Application Support/Avid/Audio/Plug-Ins/", "/Library/Application Support/Avid/Audio/Plug-Ins" },
        { PlugInTarget::au, "component", "AU", "/Library/Audio/Plug-Ins/Components/", "/Library/Audio/Plug-Ins/Components" },
        { PlugInTarget::vst, "vst", "VST", "/Library/Audio/Plug-Ins/VST/", "/Library/Audio/Plug-Ins/VST" },
        { PlugInTarget::vst3, "vst3", "VST3", "/Library/Audio/Plug-Ins/VST3/", "/Library/Audio/Plug-Ins/VST3" },
        { PlugInTarget::assets, "mna", "", "", "/Library/Application Support/Marnholt" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getPlugInTargetExtension (c.target), juce::String (c.ext));
        EXPECT_EQ (getPlugInTargetDisplayName (c.target), juce::String (c.name));
        EXPECT_EQ (getPluginLocation (c.target, types).getFullPathName(), juce::String (c.location));

        // The assets target is checked only for its extension, display name and location.
        if (c.target != PlugInTarget::assets)
        {
            // The stored folder keeps its trailing slash, while getPluginLocation's full path
            // drops it.
            EXPECT_EQ (types.paths[toIndex (c.target)], juce::String (c.folder));
            EXPECT_TRUE (types.active[toIndex (c.target)]);
        }
    }
}

TEST (TypeManager, SaveWritesBothKeysOfEveryFormat)
{
    auto file = TestSupport::sandbox().getChildFile ("types.settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    juce::PropertiesFile settings (file, options);

    auto types = TypeManager::withDefaults();
    types.active[toIndex (PlugInTarget::vst3)] = false;
    // save writes into the given PropertiesFile; rereading from disk shows that it also saved the
    // file.
    types.save (&settings);

    juce::PropertiesFile reread (file, options);
    EXPECT_FALSE (reread.getBoolValue ("vst3Active", true));
    EXPECT_EQ (reread.getValue ("vst3Path"), "/Library/Audio/Plug-Ins/VST3/");
    EXPECT_TRUE (reread.getBoolValue ("aaxpluginActive", false));
    // Eight properties are expected: one Active and one Path key, named after the extension, for
    // each of the four formats, and none for assets.
    EXPECT_EQ (reread.getAllProperties().size(), 8);
}
