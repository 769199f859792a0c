#include "AppArchive.h"

#include <mutex>

namespace AppArchive
{
namespace
{
const juce::String bundleName = "Marnholt Helper.app";
const char* const versionKey = "CFBundleShortVersionString";
const char* const buildKey = "CFBundleVersion";

// Large executables (a sanitizer build is well over 100 MB) are zipped on a request thread:
// quick compression keeps that first request short.
constexpr int compressionLevel = 1;

// Two locks, so that the version offer never waits for an archive being zipped.
std::mutex bundleMutex;
juce::File chosenBundle;
std::mutex archiveMutex;
std::shared_ptr<const std::string> made;

// The zip builder writes straight into the string that is served.
class StringOutputStream : public juce::OutputStream
{
public:
    explicit StringOutputStream (std::string& targetToUse) : target (targetToUse) {}

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) target.size(); }

    bool write (const void* data, size_t numBytes) override
    {
        target.append (static_cast<const char*> (data), numBytes);
        return true;
    }

private:
    std::string& target;
};

// Where the string of key lies in the text: [begin, end) of the characters between
// "<string>" and "</string>" after "<key>key</key>"; begin == end == npos when absent.
std::pair<size_t, size_t> valueRange (const std::string& plist, const std::string& key)
{
    const auto none = std::make_pair (std::string::npos, std::string::npos);
    const auto keyAt = plist.find ("<key>" + key + "</key>");

    if (keyAt == std::string::npos)
        return none;

    const std::string open = "<string>";
    const auto openAt = plist.find (open, keyAt);
    const auto nextKey = plist.find ("<key>", keyAt + 1);

    if (openAt == std::string::npos || (nextKey != std::string::npos && nextKey < openAt))
        return none;

    const auto begin = openAt + open.size();
    const auto end = plist.find ("</string>", begin);
    return end == std::string::npos ? none : std::make_pair (begin, end);
}

juce::File plistOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents/Info.plist");
}


std::shared_ptr<const std::string> build (const juce::File& bundle)
{
    const auto plistFile = plistOf (bundle);
    const auto plist = plistFile.loadFileAsString().toStdString();
    const Offer offer { raised (valueOf (plist, versionKey)), raised (valueOf (plist, buildKey)) };

    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        files.add (entry.getFile());

    files.sort();

    juce::ZipFile::Builder builder;

    for (const auto& file : files)
    {
        const auto storedPath = bundleName + "/" + file.getRelativePathFrom (bundle);

        if (file == plistFile)
        {
            const auto changed = withVersions (plist, offer);
            builder.addEntry (new juce::MemoryInputStream (changed.data(), changed.size(), true), compressionLevel,
                              storedPath, file.getLastModificationTime());
        }
        else
        {
            builder.addFile (file, compressionLevel, storedPath);
        }
    }

    auto bytes = std::make_shared<std::string>();
    StringOutputStream out (*bytes);

    if (! builder.writeToStream (out, nullptr))
        return nullptr;

    return bytes;
}
}

void setBundle (const juce::File& bundle)
{
    std::scoped_lock lock (bundleMutex, archiveMutex);
    chosenBundle = bundle;
    made.reset();
}

juce::File bundle()
{
    std::lock_guard<std::mutex> lock (bundleMutex);

    if (chosenBundle != juce::File())
        return chosenBundle;

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (bundleName);
}

Offer latestInternal()
{
    const auto plist = plistOf (bundle()).loadFileAsString().toStdString();
    const auto version = valueOf (plist, versionKey);

    if (version.empty())
        return {};

    return { raised (version), raised (valueOf (plist, buildKey)) };
}

std::shared_ptr<const std::string> archive()
{
    const auto source = bundle();
    std::lock_guard<std::mutex> lock (archiveMutex);

    if (made == nullptr && plistOf (source).existsAsFile())
        made = build (source);

    return made;
}

std::string raised (const std::string& version)
{
    const auto text = juce::String (version);
    const auto lastDot = text.lastIndexOfChar ('.');
    const auto head = text.substring (0, lastDot + 1);
    const auto last = text.substring (lastDot + 1);

    return (head + juce::String (last.getLargeIntValue() + 1)).toStdString();
}

std::string withVersions (const std::string& plist, const Offer& offer)
{
    auto result = plist;

    for (const auto& [key, value] : { std::make_pair (versionKey, offer.version), std::make_pair (buildKey, offer.build) })
    {
        const auto [begin, end] = valueRange (result, key);

        if (begin != std::string::npos)
            result.replace (begin, end - begin, value);
    }

    return result;
}

std::string valueOf (const std::string& plist, const std::string& key)
{
    const auto [begin, end] = valueRange (plist, key);
    return begin == std::string::npos ? std::string() : plist.substr (begin, end - begin);
}
}
