/*
 * Test helpers that build a sandboxed app bundle holding a copy of the built privileged tool, and
 * that write files and Info.plists and read the tool's log. ScopedHelper prepares that bundle
 * before it publishes its bridge through theHelper, and installs the wanted version only when
 * asked. ScopedEnvironment sets a variable for its own lifetime, then restores the earlier value
 * or unsets it.
 */
#include "HelperToolSupport.h"

#include "TestSupport.h"

#include "app/Config.h"
#include "install/helper/PrivToolProtocol.h"
#include "platform/SystemRoot.h"

#include <cstdlib>

namespace HelperToolSupport
{
juce::File sandboxBundle()
{
    auto bundle = TestSupport::sandbox().getChildFile ("Applications/Marnholt Helper.app");
    auto tool = bundle.getChildFile ("Contents/Library/LaunchServices/" + PrivToolProtocol::label);

    // The tool is copied only once, so later calls reuse the bundle; the environment variable
    // below is still set on every call.
    if (! tool.existsAsFile())
    {
        auto built = TestSupport::appBundle().getChildFile ("Contents/Library/LaunchServices/" + PrivToolProtocol::label);
        tool.getParentDirectory().createDirectory();
        built.copyFileTo (tool);
        tool.setExecutePermission (true);
        makeFile (bundle.getChildFile ("Contents/MacOS/Marnholt Helper"), "#!/bin/sh\n");
    }

    ::setenv ("MARNHOLT_APP_BUNDLE", bundle.getFullPathName().toRawUTF8(), 1);
    return bundle;
}

juce::File makeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

void writeInfoPlist (const juce::File& bundle, const juce::String& versionText)
{
    juce::String entries = "<key>CFBundleIdentifier</key><string>com.example.plugin</string>";

    // An empty version leaves out the CFBundleShortVersionString key entirely, which gives a
    // bundle without a version.
    if (versionText.isNotEmpty())
        entries << "<key>CFBundleShortVersionString</key><string>" << versionText << "</string>";

    makeFile (bundle.getChildFile ("Contents/Info.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n");
}

juce::String toolLog()
{
    return PrivToolProtocol::toolLogFile().loadFileAsString();
}

ScopedHelper::ScopedHelper (bool installTool) : bridge (std::make_unique<HelperBridge>())
{
    sandboxBundle();
    theHelper = bridge.get();

    if (installTool)
        installed = bridge->install (Config::wantedHelperVersion());
}

ScopedHelper::~ScopedHelper()
{
    // The destructor body runs before the bridge member is destroyed, so theHelper is cleared
    // while it still points at a live bridge.
    theHelper = nullptr;
}

// hadPrevious comes from getenv, so an unset variable can be told apart from one set to an empty
// value, which the default in getEnvironmentVariable hides.
ScopedEnvironment::ScopedEnvironment (const char* variable, const juce::String& value)
    : name (variable), previous (juce::SystemStats::getEnvironmentVariable (variable, {})),
      hadPrevious (std::getenv (variable) != nullptr)
{
    ::setenv (name, value.toRawUTF8(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadPrevious)
        ::setenv (name, previous.toRawUTF8(), 1);
    else
        ::unsetenv (name);
}
}
