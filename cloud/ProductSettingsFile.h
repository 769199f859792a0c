#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The per-product settings files: one JUCE properties file per product, named after its
// settings name (local_key_name) + ".settings", holding the installed build under "build".
//
//   flat       ~/Library/Application Support/Marnholt/<key>.settings (older files)
//   perTitle   ~/Library/Application Support/Marnholt/<title>/<key>.settings
//   garageBand ~/Library/Containers/com.apple.garageband10/Data/Library/Application Support/
//              Marnholt/<title>/<key>.settings
//
// Titles and keys come from the cloud and become folder and file names; a name that would
// leave its folder is refused before any file is touched.
namespace ProductSettingsFile
{
enum class Location
{
    flat = 1,
    perTitle = 2,
    garageBand = 3
};

// The folder name of a title: "Drovel" is written "Dr0vel".
juce::String folderTitle (const juce::String& title);

// False for a name that would not stay one entry of the folder it is joined to: one holding
// "/", or "." or "..". (A juce::String cannot hold a NUL: a text from the cloud is cut at one
// before it gets here.)
bool isSafeName (const juce::String& name);

// True when title and key can both be used; otherwise logs why (context names the caller)
// and returns false.
bool namesAreSafe (const juce::String& title, const juce::String& key, const juce::String& context);

// The folder that holds the flat files of a location's tree ("flat" and "perTitle" share
// ~/Library/Application Support/Marnholt/), ending without a separator.
juce::File root (Location location);

juce::File file (Location location, const juce::String& title, const juce::String& key);

// The options the files are opened with; doNotSave for reading.
juce::PropertiesFile::Options options (Location location, const juce::String& title, const juce::String& key, bool doNotSave);

// Opens the file of a location (see namesAreSafe: callers check the names first).
std::unique_ptr<juce::PropertiesFile> open (Location location, const juce::String& title, const juce::String& key, bool doNotSave);
}
