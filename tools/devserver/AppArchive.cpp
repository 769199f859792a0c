#include "AppArchive.h"

#include "StringOutputStream.h"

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

// Set before the server starts and only read afterwards, so it needs no lock.
juce::File chosenBundle;

std::mutex archiveMutex;
std::shared_ptr<const std::string> made;

// "1.0.12" -> "1.0.13", "7" -> "8": the last number of a dotted version, raised by one.
std::string raised (const std::string& version)
{
    const auto text = juce::String (version);
    const auto lastDot = text.lastIndexOfChar ('.');
    const auto head = text.substring (0, lastDot + 1);
    const auto last = text.substring (lastDot + 1);

    return (head + juce::String (last.getLargeIntValue() + 1)).toStdString();
}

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

// The string of a key in a property list's text; empty when the key is missing.
std::string valueOf (const std::string& plist, const std::string& key)
{
    const auto [begin, end] = valueRange (plist, key);
    return begin == std::string::npos ? std::string() : plist.substr (begin, end - begin);
}

// The text of a property list with the strings of the version and build keys replaced;
// everything else stays byte for byte.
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

// Empty when the property list has no version: then there is no bundle to offer.
Offer offerOf (const std::string& plist)
{
    const auto version = valueOf (plist, versionKey);

    if (version.empty())
        return {};

    return { raised (version), raised (valueOf (plist, buildKey)) };
}

juce::File plistOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents/Info.plist");
}

juce::File bundle()
{
    if (chosenBundle != juce::File())
        return chosenBundle;

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (bundleName);
}

std::shared_ptr<const std::string> build (const juce::File& bundle)
{
    const auto plistFile = plistOf (bundle);
    const auto plist = plistFile.loadFileAsString().toStdString();
    const auto offer = offerOf (plist);

    if (offer.version.empty())
        return nullptr;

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

void setBundle (const juce::File& bundleToServe)
{
    chosenBundle = bundleToServe;
}

Offer latestInternal()
{
    return offerOf (plistOf (bundle()).loadFileAsString().toStdString());
}

std::shared_ptr<const std::string> archive()
{
    std::lock_guard<std::mutex> lock (archiveMutex);

    if (made == nullptr)
        made = build (bundle());

    return made;
}
}
