#pragma once

#include "install/TypeManager.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

// Puts one product (or the application itself, or a manual) on this computer and removes
// products again. Reports the fraction downloaded and, once, the outcome.
class Installer
{
public:
    Installer() = default;

    // Request to end the running download; set by the message thread, read by the download.
    std::atomic<bool> stop { false };

    std::function<void (double fraction)> onProgress;
    std::function<void (bool ok, bool stopped, juce::String message)> onDownloadAndInstallCompletion;

    // Removes a plug-in: its folders in the maker's shared data folder and its bundle in each
    // of the four format folders, through the helper tool. name is the product's title.
    static void unInstall (juce::String name, TypeManager typeManager);

    // Removes an expansion: the listed files (paths relative to the folder named after its
    // parent plug-in's title, name), then the sub-folders left empty.
    static void unInstallExtension (juce::String name, std::vector<juce::String> files);

    JUCE_DECLARE_NON_COPYABLE (Installer)
};
