#include "platform/SystemRoot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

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

// The names of a folder's entries by their case-folded form, as read when the folder last
// changed. A look-up of a missing name would otherwise read the whole folder each time, which
// makes filling or checking a folder of many files cost the square of their number.
struct FolderIndex
{
    ino_t inode = 0;
    struct timespec modified {};
    std::unordered_map<std::string, std::string> names;   // folded name -> name on disk
};

static std::mutex indexLock;
static std::unordered_map<std::string, FolderIndex> indexes;
constexpr size_t maxIndexes = 1024;

static std::string folded (const juce::String& name)
{
    return name.toLowerCase().toStdString();
}

static bool sameState (const FolderIndex& index, const struct stat& info)
{
    return index.inode == info.st_ino && index.modified.tv_sec == info.st_mtim.tv_sec
        && index.modified.tv_nsec == info.st_mtim.tv_nsec;
}

static FolderIndex readFolder (const juce::String& folderPath, const struct stat& info)
{
    FolderIndex index;
    index.inode = info.st_ino;
    index.modified = info.st_mtim;

    // Names only: reading each entry's file information would cost a stat per neighbour.
    if (auto* dir = ::opendir (folderPath.toRawUTF8()))
    {
        while (auto* entry = ::readdir (dir))
        {
            auto entryName = juce::String::fromUTF8 (entry->d_name);

            if (entryName.startsWithChar ('.'))
                continue;

            // Several names that differ only in case cannot coexist on macOS; keep a stable one.
            auto [slot, added] = index.names.emplace (folded (entryName), entryName.toStdString());

            if (! added && entryName.toStdString() < slot->second)
                slot->second = entryName.toStdString();
        }

        ::closedir (dir);
    }

    return index;
}

// The entry of folder whose name equals name ignoring case; an empty File when there is none
// (or folder is not a folder).
static juce::File findIgnoringCase (const juce::File& folder, const juce::String& name)
{
    auto folderPath = folder.getFullPathName();
    struct stat info {};

    if (::stat (folderPath.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};

    std::lock_guard<std::mutex> guard (indexLock);
    auto key = folderPath.toStdString();
    auto known = indexes.find (key);

    if (known == indexes.end() || ! sameState (known->second, info))
    {
        if (indexes.size() >= maxIndexes)
            indexes.clear();

        known = indexes.insert_or_assign (key, readFolder (folderPath, info)).first;
    }

    auto match = known->second.names.find (folded (name));
    return match == known->second.names.end() ? juce::File() : folder.getChildFile (juce::String (match->second));
}

void noteCreated (const juce::File& entry)
{
    auto folderPath = entry.getParentDirectory().getFullPathName();
    struct stat info {};

    if (::stat (folderPath.toRawUTF8(), &info) != 0)
        return;

    std::lock_guard<std::mutex> guard (indexLock);
    auto known = indexes.find (folderPath.toStdString());

    if (known == indexes.end() || known->second.inode != info.st_ino)
        return;

    known->second.names.emplace (folded (entry.getFileName()), entry.getFileName().toStdString());
    known->second.modified = info.st_mtim;
}

// The file that stands for path, and whether it exists when the look-up has learnt that on
// its way (it has not for a last entry found by its name alone: that may be a broken link).
struct Resolved
{
    juce::File file;
    std::optional<bool> exists;
};

static Resolved resolve (const juce::String& path)
{
    if (! isSystemPath (path))
        return { juce::File (path), std::nullopt };

    auto base = root();
    auto exact = juce::File (base.getFullPathName() + path);

    if (exact.exists())
        return { exact, true };

    auto segments = juce::StringArray::fromTokens (path, "/", {});
    segments.removeEmptyStrings();
    Resolved result { base, true };

    for (int i = 0; i < segments.size(); ++i)
    {
        auto child = result.file.getChildFile (segments[i]);
        bool foundExactly = child.exists();

        if (! foundExactly)
            child = findIgnoringCase (result.file, segments[i]);

        if (child == juce::File())
        {
            // Nothing below a missing entry can exist: the rest stays as written.
            for (int j = i; j < segments.size(); ++j)
                result.file = result.file.getChildFile (segments[j]);

            return { result.file, false };
        }

        result.file = child;
        result.exists = foundExactly ? std::optional<bool> (true) : std::nullopt;
    }

    return result;
}

juce::File map (const juce::String& path)
{
    return resolve (path).file;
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

    auto resolved = resolve (path);
    return resolved.exists.has_value() ? *resolved.exists
                                       : ::access (resolved.file.getFullPathName().toRawUTF8(), F_OK) == 0;
}
}
