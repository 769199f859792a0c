#pragma once

#include "DemoFiles.h"

#include <string>
#include <utility>
#include <vector>

// The products the stand-in cloud offers: a hand-made demo catalogue that walks every road of
// the application (instruments, effects, expansions with parents, several releases, beta
// builds, missing keys), or a generated one of any size for benchmarks.
struct DemoRelease
{
    std::string version;
    std::string build;
    bool beta = false;
    std::string notes;
};

struct DemoProduct
{
    std::string name;       // the cloud's identifier
    std::string title;
    std::string subtitle;   // empty: the key is left out of the record
    std::string key;        // local_key_name
    std::string category;   // "instrument", "effect" or "extension"
    std::vector<DemoRelease> releases;   // oldest first
    std::vector<int> formats;            // 0 AAX, 1 AU, 2 VST, 3 VST3
    std::vector<std::pair<std::string, std::string>> parents;   // expansions: (name, title)
    std::vector<std::string> expansionFiles;                    // expansions: relative paths
    bool isPublic = true;
    bool staffOnly = false;      // only staff accounts own it
    bool hasManual = false;
    bool hasPresets = false;
    bool hasAssets = false;
    bool hasPictures = true;     // icon and picture addresses in the record
    bool buildAsNumber = false;  // "build" travels as a JSON number
    juce::uint32 colour = 0xff4a6fa5;
};

class DemoCatalogue
{
public:
    static DemoCatalogue demo();
    static DemoCatalogue generated (int count);

    const std::vector<DemoProduct>& products() const { return items; }
    const DemoProduct* find (const std::string& name) const;

    // The newest release an account sees: staff see beta builds, customers do not.
    static const DemoRelease* latestFor (const DemoProduct& product, bool staff);
    static const DemoRelease* findRelease (const DemoProduct& product, const std::string& version);

    // The name of a product's bundles: its title without blanks ("Dr0vel" for "Drovel").
    static std::string bundleName (const DemoProduct& product);

    // The record's "contents": absolute install paths for a plug-in, relative paths for an
    // expansion.
    static std::vector<std::string> contents (const DemoProduct& product);

    // "plugins/<name>-<version>.zip" or "expansions/<name>-<version>.zip", under /files/.
    static std::string archivePath (const DemoProduct& product, const DemoRelease& release);

    // The name the application asks for a product's download under: an expansion's name, a
    // plug-in's settings key (with the application's own spellings of some keys).
    static std::string requestNameOf (const DemoProduct& product);

    // The archive as the installer unpacks it: a plug-in's files below a top folder named
    // after the archive, an expansion's files at their relative paths.
    static std::vector<DemoFiles::ZipEntry> archiveEntries (const DemoProduct& product, const DemoRelease& release,
                                                           size_t payloadBytes = 0);

    static std::vector<std::string> manualLines (const DemoProduct& product);

private:
    std::vector<DemoProduct> items;
};
