#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The install targets: the four plug-in formats and the product's asset archive.
enum class PlugInTarget : std::int32_t
{
    aax = 0,
    au = 1,
    vst = 2,
    vst3 = 3,
    assets = 4
};

constexpr int numPlugInFormats = 4;   // aax .. vst3: the formats a TypeManager holds
constexpr int numPlugInTargets = 5;

constexpr int toIndex (PlugInTarget target) { return static_cast<int> (target); }
constexpr PlugInTarget plugInTargetAt (int index) { return static_cast<PlugInTarget> (index); }

// "aaxplugin", "component", "vst", "vst3", "mna"
juce::String getPlugInTargetExtension (PlugInTarget target);

// "AAX", "AU", "VST", "VST3" (the asset archive has no display name)
juce::String getPlugInTargetDisplayName (PlugInTarget target);
