/*
 * Maps each install target to its file extension and display name, builds the default format
 * settings, writes the four formats' switches and folders into a properties file, and resolves a
 * target to its folder. The extension strings also form the property keys, so
 * getPlugInTargetExtension and the key helpers must agree: vst3 gives "vst3Active" and "vst3Path".
 */
#include "install/TypeManager.h"

#include "app/Config.h"

juce::String getPlugInTargetExtension (PlugInTarget target)
{
    // Five entries, indexed by the target's value: assets (4) gives "mna". A value outside 0..4
    // gives "" and never reads past the array.
    static const char* const extensions[numPlugInTargets] { "aaxplugin", "component", "vst", "vst3", "mna" };
    auto index = toIndex (target);
    return juce::isPositiveAndBelow (index, numPlugInTargets) ? extensions[index] : "";
}

juce::String getPlugInTargetDisplayName (PlugInTarget target)
{
    // Only the four formats have names, so assets (4) falls outside the bound and yields "".
    static const char* const names[numPlugInFormats] { "AAX", "AU", "VST", "VST3" };
    auto index = toIndex (target);
    return juce::isPositiveAndBelow (index, numPlugInFormats) ? names[index] : "";
}

TypeManager TypeManager::withDefaults()
{
    TypeManager types;

    for (int i = 0; i < numPlugInFormats; ++i)
    {
        // The folder in use starts equal to the default folder.
        types.paths[i] = types.defaultPaths[i] = defaultPath (plugInTargetAt (i));
        types.active[i] = true;
    }

    return types;
}

// The key is built from the extension, not the display name: au gives "componentActive" and
// "componentPath".
juce::String TypeManager::activeKey (PlugInTarget target) { return getPlugInTargetExtension (target) + "Active"; }
juce::String TypeManager::pathKey (PlugInTarget target)   { return getPlugInTargetExtension (target) + "Path"; }

juce::String TypeManager::defaultPath (PlugInTarget target)
{
    switch (target)
    {
        case PlugInTarget::aax:  return DEFAULT_PATHVALUE_AAX;
        case PlugInTarget::au:   return DEFAULT_PATHVALUE_AU;
        case PlugInTarget::vst:  return DEFAULT_PATHVALUE_VST2;
        case PlugInTarget::vst3: return DEFAULT_PATHVALUE_VST3;
        // The asset archive has no format folder and gets an empty String; getPluginLocation
        // handles assets separately.
        case PlugInTarget::assets: break;
    }

    return {};
}

void TypeManager::save (juce::PropertiesFile* settings) const
{
    // A null settings file writes nothing.
    if (settings == nullptr)
        return;

    for (int i = 0; i < numPlugInFormats; ++i)
    {
        settings->setValue (activeKey (plugInTargetAt (i)), active[i]);
        settings->setValue (pathKey (plugInTargetAt (i)), paths[i]);
    }

    // saveIfNeeded writes to disk only when a value actually changed.
    settings->saveIfNeeded();
}

juce::File getPluginLocation (PlugInTarget target, TypeManager typeManager)
{
    // Assets ignore typeManager and always go to the maker's shared data folder.
    if (target == PlugInTarget::assets)
        return juce::File (makerDataFolder);

    auto index = toIndex (target);
    // An index outside the four formats yields a default File with an empty path.
    return juce::isPositiveAndBelow (index, numPlugInFormats) ? juce::File (typeManager.paths[index]) : juce::File();
}
