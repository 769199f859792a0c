#pragma once

#include <juce_core/juce_core.h>

// Client of the privileged helper tool, through which every change to the system-wide
// folders and every reading of an installed bundle's version goes.
class HelperBridge
{
public:
    HelperBridge() = default;
    virtual ~HelperBridge() = default;

    // Makes sure the tool of exactly wantedVersion is installed; true when it is in place.
    bool install (const juce::String& wantedVersion);

    // The running tool's version; "" when there is no answer.
    juce::String getVersion();

    // Awaited file commands (bounded); the failure names the path and the tool's reason.
    juce::Result moveFileAwaited (const juce::String& source, const juce::String& toPath, int timeoutMs = 10000);
    juce::Result chmodFileAwaited (const juce::String& path, int timeoutMs = 10000);

    JUCE_DECLARE_NON_COPYABLE (HelperBridge)
};

// The single helper-tool client of the process.
extern HelperBridge* theHelper;

// The version recorded in a bundle's Info.plist, read through the helper tool; "" when the
// tool has none. plistPath is a bundle's path followed by "/Contents/Info.plist".
juce::String getVersionFromPlist (juce::String& plistPath);
