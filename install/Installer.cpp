#include "install/Installer.h"

#include "app/GlobalLogger.h"
#include "install/helper/HelperBridge.h"
#include "platform/SystemRoot.h"

#include <cstdio>

namespace
{
const juce::String makerDataFolder { "/Library/Application Support/Marnholt/" };

constexpr int maxSweeps = 5;
constexpr int removalWaitMs = 10000;

void printOut (const juce::String& text)
{
    std::printf ("%s", text.toRawUTF8());
    std::fflush (stdout);
}

// Names come from the cloud and are joined into privileged deletes: each must stay one entry
// of the folder it is joined to. (A juce::String cannot hold a NUL, so a text from the cloud
// is cut at one before it gets here.)
bool isSafeName (const juce::String& name)
{
    return ! name.containsChar ('/') && name != "." && name != "..";
}

// An expansion's entry must name something inside the expansion's folder: relative, with no
// ".." segment, and not the folder itself.
bool isSafeEntry (const juce::String& entry)
{
    if (entry.startsWithChar ('/'))
        return false;

    bool namesSomething = false;

    for (auto& segment : juce::StringArray::fromTokens (entry, "/", {}))
    {
        if (segment == "..")
            return false;

        namesSomething = namesSomething || (segment.isNotEmpty() && segment != ".");
    }

    return namesSomething;
}

void sendRemoval (const juce::String& path)
{
    printOut ("HelperBridge deleteFile! <" + path + ">\n");

    if (theHelper != nullptr)
        theHelper->deleteFile (path);
}

// Sends the removals in order and waits (bounded) until the tool has answered them all, so
// that what is listed next shows their effect.
bool removeAndWait (const juce::StringArray& paths)
{
    if (paths.isEmpty())
        return true;

    for (auto& path : paths)
        printOut ("HelperBridge deleteFile! <" + path + ">\n");

    auto result = theHelper != nullptr ? theHelper->deleteFilesAwaited (paths, removalWaitMs)
                                       : juce::Result::fail ("no helper tool client");

    if (result.failed())
        globalLoggerLog ("   removal failed: " + result.getErrorMessage());

    return result.wasOk();
}

bool isEmptyFolder (const juce::File& folder)
{
    juce::RangedDirectoryIterator entries (folder, false, "*", juce::File::findFilesAndDirectories);
    return entries == juce::RangedDirectoryIterator();
}

// The empty folders below the expansion's folder, in the system's own text as the prefix
// spells it. Links are neither followed nor removed.
juce::StringArray emptyFoldersBelow (const juce::File& folder, const juce::String& prefix)
{
    juce::StringArray empty;

    for (auto& directory : folder.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no))
    {
        auto text = prefix + directory.getRelativePathFrom (folder);

        if (directory.isSymbolicLink() || ! text.startsWith (prefix) || text.contains (".."))
            continue;

        if (isEmptyFolder (directory))
            empty.add (text);
    }

    return empty;
}
}

void Installer::unInstall (juce::String name, TypeManager typeManager)
{
    globalLoggerLog ("unInstall " + name);

    if (name.isEmpty())
        return;

    auto shortName = name.removeCharacters (" ");

    if (! isSafeName (name) || ! isSafeName (shortName))
    {
        globalLoggerLog ("unInstall refused the name <" + name + ">");
        return;
    }

    if (shortName.length() < 3)
        return;

    juce::StringArray candidates { makerDataFolder + name, makerDataFolder + shortName };

    for (int i = 0; i < numPlugInFormats; ++i)
        candidates.add (typeManager.paths[i] + "/" + shortName + "." + getPlugInTargetExtension (plugInTargetAt (i)));

    for (auto& candidate : candidates)
    {
        printOut ("marnFolder " + candidate);

        if (SystemRoot::exists (candidate))
            sendRemoval (candidate);
    }
}

void Installer::unInstallExtension (juce::String name, std::vector<juce::String> files)
{
    globalLoggerLog ("unInstallExtension " + name);

    // An empty name would make the whole shared data folder the expansion's folder.
    if (name.isEmpty() || ! isSafeName (name))
    {
        globalLoggerLog ("unInstallExtension refused the name <" + name + ">");
        return;
    }

    auto prefix = makerDataFolder + name + "/";
    juce::StringArray present;

    for (auto& entry : files)
    {
        if (! isSafeEntry (entry))
        {
            globalLoggerLog ("   refused entry <" + entry + ">");
            continue;
        }

        auto path = prefix + entry;
        globalLoggerLog ("   will delete " + path);

        if (SystemRoot::exists (path))
            present.add (path);
        else
            globalLoggerLog ("   NOT FOUND: " + path);
    }

    if (! removeAndWait (present))
        return;

    auto folder = SystemRoot::map (prefix);

    for (int sweep = 0; sweep < maxSweeps; ++sweep)
    {
        auto empty = emptyFoldersBelow (folder, prefix);

        if (empty.isEmpty() || ! removeAndWait (empty))
            return;
    }
}
