#include "platform/SystemRoot.h"

#include <dirent.h>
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

// The entry of folder whose name equals name ignoring case; an empty File when there is none
// (or folder is not a folder).
static juce::File findIgnoringCase (const juce::File& folder, const juce::String& name)
{
    // Names only: JUCE's directory iterator reads every entry's file information, which
    // made each look-up of a missing file cost a stat per neighbour.
    juce::Array<juce::File> matches;

    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (auto* entry = ::readdir (dir))
        {
            auto entryName = juce::String::fromUTF8 (entry->d_name);

            if (! entryName.startsWithChar ('.') && entryName.equalsIgnoreCase (name))
                matches.add (folder.getChildFile (entryName));
        }

        ::closedir (dir);
    }

    if (matches.isEmpty())
        return {};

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

    auto segments = juce::StringArray::fromTokens (path, "/", {});
    segments.removeEmptyStrings();
    auto result = base;

    for (int i = 0; i < segments.size(); ++i)
    {
        auto child = result.getChildFile (segments[i]);

        if (! child.exists())
            child = findIgnoringCase (result, segments[i]);

        if (child == juce::File())
        {
            // Nothing below a missing entry can exist: the rest stays as written.
            for (int j = i; j < segments.size(); ++j)
                result = result.getChildFile (segments[j]);

            return result;
        }

        result = child;
    }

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
