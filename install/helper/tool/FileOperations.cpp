/*
 * Carries out the helper tool's file commands with POSIX calls that use lstat, so a symbolic link
 * is acted on as a link and never followed. moveItem first brings the item next to the destination
 * under a random hidden name, by rename or, across file systems, by copyItem. It then sets the old
 * destination aside, renames the new item in, and on any failure restores what it had moved.
 * removeItem and copyItem walk folders recursively through entriesOf, and failure turns errno into
 * the Result message.
 */
#include "FileOperations.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOperations
{
namespace
{
const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

// Uses lstat rather than File::exists, so a broken symbolic link still counts as present.
bool lexists (const juce::File& file)
{
    struct stat info {};
    return ::lstat (pathOf (file), &info) == 0;
}

// Takes errno before anything else can change it.
juce::Result failure (const char* what, const juce::File& file)
{
    juce::String reason (std::strerror (errno));
    // The message reads "<what> <full path>: <system reason>", for example "cannot move <path>:
    // <reason>".
    return juce::Result::fail (juce::String (what) + " " + file.getFullPathName() + ": " + reason);
}

juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;

    // A folder that cannot be opened yields an empty list rather than an error.
    if (auto* dir = ::opendir (pathOf (folder)))
    {
        // Skips "." and ".." so the recursive walks do not loop back onto the folder or its
        // parent.
        while (auto* entry = ::readdir (dir))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                names.add (juce::String::fromUTF8 (entry->d_name));

        ::closedir (dir);
    }

    return names;
}

bool copyFileContents (const juce::File& source, const juce::File& destination, mode_t mode)
{
    // O_NOFOLLOW makes the open fail if source has become a link since copyItem's lstat.
    int in = ::open (pathOf (source), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

    if (in < 0)
        return false;

    // O_EXCL refuses a destination that already exists; the mode keeps only the permission and
    // special bits.
    int out = ::open (pathOf (destination), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    bool ok = out >= 0;
    char buffer[65536];

    while (ok)
    {
        // A short read just loops again; 0 means the end of the file, and -1 ends the copy as a
        // failure.
        auto count = ::read (in, buffer, sizeof (buffer));

        if (count <= 0)
        {
            ok = count == 0;
            break;
        }

        // A short write counts as a failure.
        ok = ::write (out, buffer, (size_t) count) == count;
    }

    if (out >= 0)
        ok = ::fchmod (out, mode & 07777) == 0 && ::close (out) == 0 && ok;

    ::close (in);
    return ok;
}

// Copies a tree as it is: folders, files with their modes, and links as links.
bool copyItem (const juce::File& source, const juce::File& destination)
{
    struct stat info {};

    if (::lstat (pathOf (source), &info) != 0)
        return false;

    if (S_ISLNK (info.st_mode))
    {
        char target[PATH_MAX];
        // readlink does not terminate its text, so the returned length bounds the string, and the
        // link is recreated with the same target text.
        auto length = ::readlink (pathOf (source), target, sizeof (target) - 1);
        return length >= 0 && ::symlink (std::string (target, (size_t) length).c_str(), pathOf (destination)) == 0;
    }

    if (S_ISDIR (info.st_mode))
    {
        // The folder starts owner-only so it can be filled, and it gets the source's mode only
        // after all its entries are copied. A read-only source folder therefore cannot block
        // writing into the copy.
        if (::mkdir (pathOf (destination), 0700) != 0)
            return false;

        for (auto& name : entriesOf (source))
            if (! copyItem (source.getChildFile (name), destination.getChildFile (name)))
                return false;

        return ::chmod (pathOf (destination), info.st_mode & 07777) == 0;
    }

    // Sockets, devices and other special files are not copied, and they fail the copy.
    return S_ISREG (info.st_mode) && copyFileContents (source, destination, info.st_mode);
}

juce::File besideOf (const juce::File& file, const juce::String& purpose)
{
    // For example, destination Foo.vst3 with purpose "incoming" gives the hidden sibling
    // ".Foo.vst3.incoming-<hex>". Because it sits in the same folder, renames to and from it stay
    // on one file system.
    return file.getSiblingFile ("." + file.getFileName() + "." + purpose + "-"
                                + juce::String::toHexString (juce::Random().nextInt64()));
}
}

juce::Result removeItem (const juce::File& item)
{
    struct stat info {};

    // With lstat a link is removed itself, and any folder it points to is left alone.
    if (::lstat (pathOf (item), &info) != 0)
        return failure ("cannot remove", item);

    if (S_ISDIR (info.st_mode))
    {
        // Removes children depth-first before the rmdir. The first failure stops the walk, and
        // whatever was already removed stays removed.
        for (auto& name : entriesOf (item))
            if (auto result = removeItem (item.getChildFile (name)); result.failed())
                return result;

        return ::rmdir (pathOf (item)) == 0 ? juce::Result::ok() : failure ("cannot remove", item);
    }

    return ::unlink (pathOf (item)) == 0 ? juce::Result::ok() : failure ("cannot remove", item);
}

juce::Result moveItem (const juce::File& source, const juce::File& destination)
{
    if (! lexists (source))
        return failure ("cannot move", source);

    // Moving an item onto itself succeeds without touching anything.
    if (source == destination)
        return juce::Result::ok();

    if (auto created = destination.getParentDirectory().createDirectory(); created.failed())
        return juce::Result::fail ("cannot create " + destination.getParentDirectory().getFullPathName() + ": "
                                   + created.getErrorMessage());

    // Bring the new item next to the destination first: renamed when it is on the same file
    // system, copied when it is not.
    auto incoming = besideOf (destination, "incoming");
    bool copied = false;

    // EXDEV means source lies on another file system; any other rename error ends the move before
    // anything has changed.
    if (::rename (pathOf (source), pathOf (incoming)) != 0)
    {
        if (errno != EXDEV)
            return failure ("cannot move", source);

        if (! copyItem (source, incoming))
        {
            auto result = failure ("cannot copy to", incoming);
            // Clears a partial copy before reporting.
            removeItem (incoming);
            return result;
        }

        copied = true;
    }

    // Undoes the staging: a copy is deleted, since the source is still in place, and a rename is
    // reversed.
    auto putBack = [&]
    {
        if (copied)
            removeItem (incoming);
        else
            ::rename (pathOf (incoming), pathOf (source));
    };

    auto replaced = besideOf (destination, "replaced");
    bool hadDestination = lexists (destination);

    // The old destination is set aside instead of deleted, so it can be restored if the final
    // rename fails.
    if (hadDestination && ::rename (pathOf (destination), pathOf (replaced)) != 0)
    {
        auto result = failure ("cannot replace", destination);
        putBack();
        return result;
    }

    if (::rename (pathOf (incoming), pathOf (destination)) != 0)
    {
        auto result = failure ("cannot move to", destination);

        if (hadDestination)
            ::rename (pathOf (replaced), pathOf (destination));

        putBack();
        return result;
    }

    // The old item is removed only once the new one is in place, and so is a copied source;
    // failures of these removals are not reported.
    if (hadDestination)
        removeItem (replaced);

    if (copied)
        removeItem (source);

    SystemRoot::noteCreated (destination);
    return juce::Result::ok();
}

juce::Result makeExecutable (const juce::File& file)
{
    struct stat info {};

    if (::lstat (pathOf (file), &info) != 0)
        return failure ("cannot make executable", file);

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (file.getFullPathName() + " is not a plain file");

    // Execute permission for each of owner, group and others that may read it.
    auto mode = info.st_mode | ((info.st_mode & 0444) >> 2);
    return ::chmod (pathOf (file), mode & 07777) == 0 ? juce::Result::ok() : failure ("cannot make executable", file);
}

juce::String readBundleVersion (const juce::File& plist)
{
    return PropertyList::readString (plist, "CFBundleShortVersionString");
}
}
