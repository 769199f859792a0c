#pragma once

#include "install/helper/HelperBridge.h"

#include <juce_core/juce_core.h>

#include <memory>

// Test helpers around the real helper tool: a copy of the application bundle in the sandbox
// (MARNHOLT_APP_BUNDLE names it) that ships the built tool, and a client installed as
// theHelper for the length of a test.
namespace HelperToolSupport
{
// The sandbox's "Marnholt Helper.app", made on first use.
juce::File sandboxBundle();

// Creates a file (and its folders) with the given text; returns it.
juce::File makeFile (const juce::File& file, const juce::String& text = "data");

// An XML Info.plist of a bundle; versionText "" leaves the version key out.
void writeInfoPlist (const juce::File& bundle, const juce::String& versionText);

// The tool's log so far.
juce::String toolLog();

// A fresh client as theHelper; with installTool it installs the tool at the wanted version.
class ScopedHelper
{
public:
    explicit ScopedHelper (bool installTool = true);
    ~ScopedHelper();

    HelperBridge& operator*() const { return *bridge; }
    HelperBridge* operator->() const { return bridge.get(); }

    bool installed = false;

private:
    std::unique_ptr<HelperBridge> bridge;
};

// Sets an environment variable for the rest of a scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value);
    ~ScopedEnvironment();

private:
    const char* name;
    juce::String previous;
    bool hadPrevious;
};
}
