#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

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

    JUCE_DECLARE_NON_COPYABLE (Installer)
};
