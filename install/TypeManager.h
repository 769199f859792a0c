#pragma once

#include "install/PlugInTarget.h"

#include <juce_data_structures/juce_data_structures.h>

// The folder and the on/off switch of each of the four plug-in formats. A plain value, copied
// freely; the controller owns the one live instance and only the settings panel edits it.
struct TypeManager
{
    juce::String paths[numPlugInFormats];        // folder in use, indexed by PlugInTarget 0..3
    juce::String defaultPaths[numPlugInFormats]; // the format's default folder
    bool active[numPlugInFormats] {};            // the format is switched on

    // Every format on, in its default folder.
    static TypeManager withDefaults();

    // Writes "<ext>Active" and "<ext>Path" of the four formats and saves the file when it
    // holds unsaved changes.
    void save (juce::PropertiesFile* settings) const;

    static juce::String activeKey (PlugInTarget target); // "<ext>Active"
    static juce::String pathKey (PlugInTarget target);   // "<ext>Path"
    static juce::String defaultPath (PlugInTarget target);
};

// The maker's shared data folder, where assets and expansions go, in the system's own text
// (without a trailing "/"); platform/SystemRoot maps it where a file is touched.
inline const juce::String makerDataFolder { "/Library/Application Support/Marnholt" };

// The folder of a target: the format's folder from typeManager, or for the asset archive the
// maker's shared data folder.
juce::File getPluginLocation (PlugInTarget target, TypeManager typeManager);
