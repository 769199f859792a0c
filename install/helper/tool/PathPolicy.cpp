/*
 * Decides which paths the helper tool acts on and maps an accepted path under the system root into
 * the out parameter. Every check first normalises the text: it must be absolute, may hold no "..",
 * and empty and "." segments are dropped. Delete, chmod and move checks then require a root below
 * which the path lies: the plug-in and maker folders, the application bundle for chmod and as a
 * move destination, or a numbered download folder in the home for move sources. Resolving symbolic
 * links, they also require that the path's parent really stays inside that root.
 */
#include "PathPolicy.h"

#include "app/Config.h"
#include "install/TypeManager.h"
#include "platform/SystemRoot.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
// The real place of file, or of its nearest ancestor that exists, with every symbolic link
// resolved; "" when an existing entry on the way cannot be resolved (a broken link).
juce::String resolvedPlaceOf (juce::File file)
{
    // Walks upward until an entry exists, so a path still to be created resolves through its
    // existing ancestors. For example, /a/b/new with /a/b present resolves /a/b.
    for (;;)
    {
        struct stat info {};

        // Uses lstat, so a broken link counts as existing and then fails realpath, giving "".
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0)
        {
            char buffer[PATH_MAX];
            return ::realpath (file.getFullPathName().toRawUTF8(), buffer) != nullptr ? juce::String::fromUTF8 (buffer)
                                                                                      : juce::String();
        }

        auto parent = file.getParentDirectory();

        // The top folder is its own parent, so reaching it without finding an entry ends the walk.
        if (parent == file)
            return {};

        file = parent;
    }
}

bool isWithin (const juce::String& path, const juce::String& folder)
{
    // Compares against folder plus "/", so /Library/VST3x is not taken to be inside /Library/VST3;
    // an empty (unresolvable) path is never inside.
    return path.isNotEmpty() && (path == folder || path.startsWith (folder.endsWithChar ('/') ? folder : folder + "/"));
}

juce::String withoutTrailingSlash (const juce::String& folder)
{
    return folder.endsWithChar ('/') ? folder.dropLastCharacters (1) : folder;
}
}

PathPolicy::PathPolicy (juce::String homeFolder, juce::File bundle)
    : home (withoutTrailingSlash (homeFolder)), appBundle (std::move (bundle))
{
}

juce::Result PathPolicy::normalise (const juce::String& path, juce::String& normalised)
{
    if (! path.startsWithChar ('/'))
        return juce::Result::fail ("<" + path + "> is not an absolute path");

    juce::StringArray segments;

    for (auto& segment : juce::StringArray::fromTokens (path, "/", {}))
    {
        // ".." is refused outright rather than resolved, so the text cannot climb out of a root.
        if (segment == "..")
            return juce::Result::fail ("<" + path + "> holds a \"..\" segment");

        // Dropping empty and "." segments turns "//Library/./VST3/a" into "/Library/VST3/a", and a
        // path of only slashes into "/".
        if (segment.isNotEmpty() && segment != ".")
            segments.add (segment);
    }

    normalised = "/" + segments.joinIntoString ("/");
    return juce::Result::ok();
}

std::vector<PathPolicy::Root> PathPolicy::servedFolders() const
{
    std::vector<Root> roots;

    // Every served folder compares case-insensitively.
    for (auto& folder : { DEFAULT_PATHVALUE_AAX, DEFAULT_PATHVALUE_AU, DEFAULT_PATHVALUE_VST2, DEFAULT_PATHVALUE_VST3,
                          makerDataFolder })
        roots.push_back ({ withoutTrailingSlash (folder), true });

    return roots;
}

juce::Result PathPolicy::checkBelow (const juce::String& normalised, const std::vector<Root>& roots, juce::File& file) const
{
    for (auto& root : roots)
    {
        // The trailing "/" means something must lie below the root; the root folder itself never
        // matches. The first root whose prefix matches decides.
        auto prefix = root.text + "/";

        if (! (root.ignoreCase ? normalised.startsWithIgnoreCase (prefix) : normalised.startsWith (prefix)))
            continue;

        file = SystemRoot::map (normalised);

        // Only the parent is resolved, so the item itself may be a link and is then handled as a
        // link. The parent, with its links resolved, must stay inside the resolved root.
        if (! isWithin (resolvedPlaceOf (file.getParentDirectory()), resolvedPlaceOf (SystemRoot::map (root.text))))
            return juce::Result::fail ("the folder of <" + normalised + "> leads out of <" + root.text + "> through a symbolic link");

        return juce::Result::ok();
    }

    return juce::Result::fail ("<" + normalised + "> is not below a folder the helper tool serves");
}

juce::Result PathPolicy::checkDelete (const juce::String& path, juce::File& file) const
{
    juce::String normalised;

    if (auto result = normalise (path, normalised); result.failed())
        return result;

    return checkBelow (normalised, servedFolders(), file);
}

juce::Result PathPolicy::checkMoveDestination (const juce::String& path, juce::File& file) const
{
    juce::String normalised;

    if (auto result = normalise (path, normalised); result.failed())
        return result;

    // The bundle itself is the one destination allowed outside the served folders; it must match
    // exactly, and it is used as it stands, not mapped under the system root.
    if (appBundle != juce::File() && normalised == appBundle.getFullPathName())
    {
        file = appBundle;
        return juce::Result::ok();
    }

    return checkBelow (normalised, servedFolders(), file);
}

juce::Result PathPolicy::checkChmod (const juce::String& path, juce::File& file) const
{
    juce::String normalised;

    if (auto result = normalise (path, normalised); result.failed())
        return result;

    auto roots = servedFolders();

    // Lets files in the bundle's Contents/MacOS be made executable; this root is case-sensitive.
    if (appBundle != juce::File())
        roots.push_back ({ appBundle.getFullPathName() + "/Contents/MacOS", false });

    return checkBelow (normalised, roots, file);
}

juce::String PathPolicy::downloadFolderOf (const juce::String& normalised) const
{
    // The user's own copy of the maker's folder, below the home folder.
    auto downloads = home + makerDataFolder + "/downloads/";

    // For example, "<home><maker folder>/downloads/12/Foo.vst3" gives "<home><maker
    // folder>/downloads/12". ".../downloads/12" alone or ".../downloads/a1/Foo" gives "".
    if (home.isEmpty() || ! normalised.startsWith (downloads))
        return {};

    // Something must lie below the numbered folder: the folder itself is not served.
    auto rest = normalised.substring (downloads.length());
    auto number = rest.upToFirstOccurrenceOf ("/", false, false);

    if (number.isEmpty() || ! number.containsOnly ("0123456789") || ! rest.containsChar ('/'))
        return {};

    return downloads + number;
}

juce::Result PathPolicy::checkMoveSource (const juce::String& path, juce::File& file) const
{
    juce::String normalised;

    if (auto result = normalise (path, normalised); result.failed())
        return result;

    auto folder = downloadFolderOf (normalised);

    if (folder.isEmpty())
        return juce::Result::fail ("<" + normalised + "> is not below a download folder");

    // Besides lying below the numbered folder, the source's parent must stay inside that folder
    // once its links are resolved.
    return checkBelow (normalised, { { folder, false } }, file);
}

juce::Result PathPolicy::checkPlistRead (const juce::String& path, juce::File& file) const
{
    juce::String normalised;

    if (auto result = normalise (path, normalised); result.failed())
        return result;

    // Any path ending in a bundle's Info.plist may be read, whatever folder it is in; only
    // normalisation and this suffix are checked.
    if (! normalised.endsWithIgnoreCase ("/Contents/Info.plist"))
        return juce::Result::fail ("<" + normalised + "> is not a bundle's Info.plist");

    file = SystemRoot::map (normalised);
    return juce::Result::ok();
}
