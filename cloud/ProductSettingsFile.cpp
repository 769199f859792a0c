/*
 * Names and opens a product's settings file in one of three places: the flat Marnholt folder, a
 * per-title folder inside it, or that per-title folder inside GarageBand's container. open uses
 * the path that file builds; options supplies only the storage format and the saving. Title and
 * key become path components, so callers check namesAreSafe first.
 */
#include "cloud/ProductSettingsFile.h"

#include "app/GlobalLogger.h"
#include "platform/UserFolders.h"

namespace ProductSettingsFile
{
namespace
{
const juce::String garageBandContainer = "com.apple.garageband10/Data/Library/Application Support/Marnholt/";
}

juce::String folderTitle (const juce::String& title)
{
    // Every folder and bundle name derived from a title passes through here, so this one title
    // maps to another folder everywhere.
    return title == "Drovel" ? juce::String ("Dr0vel") : title;
}

bool isSafeName (const juce::String& name)
{
    // Rejects a path separator and the "." and ".." components.
    return ! name.containsChar ('/') && name != "." && name != "..";
}

bool namesAreSafe (const juce::String& title, const juce::String& key, const juce::String& context)
{
    // The folder title is checked, since that, not the raw title, becomes the folder.
    if (isSafeName (folderTitle (title)) && isSafeName (key))
        return true;

    globalLoggerLog (context + ": refused settings name, title <" + title + "> key <" + key + ">");
    return false;
}

juce::File root (Location location)
{
    if (location == Location::garageBand)
        return UserFolders::library().getChildFile ("Containers").getChildFile (garageBandContainer);

    return UserFolders::makerFolder();
}

juce::File file (Location location, const juce::String& title, const juce::String& key)
{
    auto folder = root (location);

    // The flat location ignores the title: <Marnholt>/<key>.settings.
    if (location != Location::flat)
        folder = folder.getChildFile (folderTitle (title));

    return folder.getChildFile (key + ".settings");
}

juce::PropertiesFile::Options options (Location location, const juce::String& title, const juce::String& key, bool doNotSave)
{
    juce::PropertiesFile::Options o;
    o.applicationName = key;
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = location == Location::garageBand ? "Containers" : "Application Support";

    if (location == Location::flat)
        o.folderName = "Marnholt/";
    else if (location == Location::perTitle)
        o.folderName = "Marnholt/" + folderTitle (title);
    else
        o.folderName = garageBandContainer + folderTitle (title);

    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = doNotSave;
    // When saving is allowed, a change is written 3000 ms later.
    o.millisecondsBeforeSaving = 3000;
    // The files are compressed binary, not readable XML.
    o.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    o.processLock = nullptr;
    return o;
}

std::unique_ptr<juce::PropertiesFile> open (Location location, const juce::String& title, const juce::String& key, bool doNotSave)
{
    // JUCE's own file choice ignores the macOS library sub-folder on other platforms: the
    // file is named here and the options only set the format and saving.
    return std::make_unique<juce::PropertiesFile> (file (location, title, key), options (location, title, key, doNotSave));
}
}
