#include "platform/SystemRoot.h"

#include <unistd.h>

namespace SystemRoot
{
juce::File root()
{
    auto text = juce::SystemStats::getEnvironmentVariable ("MARNHOLT_SYSTEM_ROOT", {});
    return juce::File (text.isEmpty() ? juce::String ("/") : text);
}

bool isSystemPath (const juce::String& path)
{
    return path.equalsIgnoreCase ("/Library") || path.startsWithIgnoreCase ("/Library/");
}

static juce::File childIgnoringCase (const juce::File& folder, const juce::String& name)
{
    auto exact = folder.getChildFile (name);

    if (exact.exists() || ! folder.isDirectory())
        return exact;

    juce::Array<juce::File> matches;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories
                                                                | juce::File::ignoreHiddenFiles,
                                                            juce::File::FollowSymlinks::no))
        if (entry.getFile().getFileName().equalsIgnoreCase (name))
            matches.add (entry.getFile());

    if (matches.isEmpty())
        return exact;

    // Several names that differ only in case cannot coexist on macOS; take a stable one.
    std::sort (matches.begin(), matches.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return matches.getFirst();
}

juce::File map (const juce::String& path)
{
    if (! isSystemPath (path))
        return juce::File (path);

    auto base = root();
    auto exact = juce::File (base.getFullPathName() + path);

    if (exact.exists())
        return exact;

    auto result = base;

    for (const auto& segment : juce::StringArray::fromTokens (path, "/", {}))
        if (segment.isNotEmpty())
            result = childIgnoringCase (result, segment);

    return result;
}

juce::String unmap (const juce::File& file)
{
    auto rootPath = root().getFullPathName();
    auto full = file.getFullPathName();

    if (rootPath == "/")
        return full;

    if (full == rootPath)
        return "/";

    if (full.startsWith (rootPath + "/"))
        return full.substring (rootPath.length());

    return full;
}

bool exists (const juce::String& path)
{
    if (path.isEmpty())
        return false;

    return ::access (map (path).getFullPathName().toRawUTF8(), F_OK) == 0;
}
}
