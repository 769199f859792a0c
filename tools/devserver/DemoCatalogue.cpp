/*
 * Builds the product lists the local server offers and derives from each product the strings and
 * archives it serves. The two factories, demo and generated, fill the private item vector through
 * the plugIn and expansion helpers, which set the title-derived key and the defaults for each
 * category; after that the catalogue is only read. The static helpers take a product, and
 * sometimes a release, and compute install paths, download names, archive paths and zip entries.
 * They branch on category "extension" for expansions, and for plug-ins on the formats list, whose
 * numbers index the folder and extension tables below.
 */
#include "DemoCatalogue.h"

#include <algorithm>
#include <random>

namespace
{
// Indexed by the numbers in DemoProduct::formats, in the same order as formatExtensions: format 3
// picks the fourth folder here and "vst3" there, so both tables must keep their four entries in
// step.
const char* const formatFolders[] {
    "/Library/Application Support/Avid/Audio/Plug-Ins/",
    "/Library/Audio/Plug-Ins/Components/",
    "/Library/Audio/Plug-Ins/VST/",
    "/Library/Audio/Plug-Ins/VST3/"
};

const char* const formatExtensions[] { "aaxplugin", "component", "vst", "vst3" };

// Parent folder of the preset and asset paths in contents; the trailing slash matters because
// paths are joined by plain concatenation.
const std::string makerFolder = "/Library/Application Support/Marnholt/";

// Drops only space characters, not tabs or other blanks: "Big Organ 2" becomes "BigOrgan2" and
// "alpha Strings" becomes "alphaStrings".
std::string withoutBlanks (const std::string& text)
{
    std::string result;

    for (auto c : text)
        if (c != ' ')
            result += c;

    return result;
}

// Every plug-in starts in all four formats, with hasPictures true and the other has-flags false;
// callers change fields on the returned copy before pushing it, as demo does for echofield.
DemoProduct plugIn (std::string name, std::string title, std::string subtitle, std::string category,
                    std::vector<DemoRelease> releases, juce::uint32 colour)
{
    DemoProduct p;
    p.name = std::move (name);
    p.title = std::move (title);
    p.subtitle = std::move (subtitle);
    p.key = withoutBlanks (p.title);
    p.category = std::move (category);
    p.releases = std::move (releases);
    p.formats = { 0, 1, 2, 3 };
    p.colour = colour;
    return p;
}

// Expansions get no formats and category "extension", the value contents, requestNameOf,
// archivePath and archiveEntries test to take their expansion branch, so only the relative files
// matter.
DemoProduct expansion (std::string name, std::string title, std::vector<std::pair<std::string, std::string>> parents,
                       std::vector<std::string> files, std::vector<DemoRelease> releases, juce::uint32 colour)
{
    DemoProduct p;
    p.name = std::move (name);
    p.title = std::move (title);
    p.subtitle = "Sound expansion";
    p.key = withoutBlanks (p.title);
    p.category = "extension";
    p.releases = std::move (releases);
    p.parents = std::move (parents);
    p.expansionFiles = std::move (files);
    p.colour = colour;
    return p;
}
}

// Releases are listed oldest first because latestFor walks them from the back: for Big Organ 2 a
// customer gets 2.1.0 and staff get the beta 2.2.0.
DemoCatalogue DemoCatalogue::demo()
{
    DemoCatalogue c;
    auto& v = c.items;

    auto organ = plugIn ("bigorgan2", "Big Organ 2", "Pipe and tonewheel organs", "instrument",
                         { { "2.0.3", "201", false, "Fixes a crash when loading old presets." },
                           { "2.1.0", "214", false, "New cathedral reverb.\nFaster preset loading.\nFixes stuck notes in mono mode." },
                           { "2.2.0", "230", true, "Beta: new drawbar engine." } },
                         0xff8c5a2b);
    organ.hasManual = organ.hasPresets = organ.hasAssets = true;
    v.push_back (organ);

    auto drovel = plugIn ("drovel", "Drovel", "Analogue drone machine", "instrument",
                          { { "1.4.2", "142", false, "Smoother filter sweeps." } }, 0xff2b7a6f);
    drovel.hasManual = drovel.hasPresets = true;
    v.push_back (drovel);

    // No subtitle, icon or picture in its record: those keys are left out.
    auto quor = plugIn ("quor", "Quor", "", "instrument",
                        { { "3.0.0", "300", false, "Initial release." } }, 0xff6b3fa0);
    quor.hasPictures = false;
    v.push_back (quor);

    v.push_back (plugIn ("halvard9", "Halvard 9", "Nine-voice string synth", "instrument",
                         { { "1.9.0", "19", false, "Release notes of Halvard 9." } }, 0xff3f6ba0));
    v.push_back (plugIn ("halvard10", "Halvard 10", "Ten-voice string synth", "instrument",
                         { { "1.10.1", "110", false, "Release notes of Halvard 10." } }, 0xff3f8ba0));
    v.push_back (plugIn ("alphastrings", "alpha Strings", "Chamber strings", "instrument",
                         { { "1.0.0", "10", false, "First release." } }, 0xffa03f5e));

    auto echo = plugIn ("echofield", "Echo Field", "Tape echo", "effect",
                        { { "1.0.4", "104", false, "Older release." }, { "1.0.5", "105", false, "Tape age control." } },
                        0xff9a8c2b);
    echo.formats = { 1, 2, 3 };   // no AAX build
    echo.buildAsNumber = true;
    echo.hasManual = true;
    v.push_back (echo);

    auto glass = plugIn ("glassverb", "Glass Verb", "Shimmer reverb (beta)", "effect",
                         { { "0.9.0", "90", true, "Beta: first public test." } }, 0xff2b8c9a);
    // Glass Verb has only a beta release, so latestFor returns null for a customer account and
    // only staff see a version.
    glass.isPublic = false;
    glass.staffOnly = true;
    v.push_back (glass);

    v.push_back (expansion ("nordicchoir", "Nordic Choir", { { "bigorgan2", "Big Organ 2" }, { "drovel", "Drovel" } },
                            { "Nordic Choir/Samples/choir.nmx", "Nordic Choir/Presets/Soft Choir.preset" },
                            { { "1.1.0", "11", false, "Twelve new choir patches." } }, 0xff5e7a3f));
    // The second parent, pipeorgan, is not among these products, so find returns null for it while
    // the first parent resolves.
    v.push_back (expansion ("cathedralpipes", "Cathedral Pipes", { { "bigorgan2", "Big Organ 2" }, { "pipeorgan", "Pipe Organ" } },
                            { "Cathedral Pipes/Samples/pipes.nmx" },
                            { { "1.0.0", "10", false, "Recorded in a stone cathedral." } }, 0xff7a3f5e));
    // Its only parent is a product no demo account owns: it never gets a record.
    v.push_back (expansion ("orphanpack", "Orphan Pack", { { "notowned", "Not Owned" } },
                            { "Orphan Pack/Samples/orphan.nmx" },
                            { { "1.0.0", "10", false, "" } }, 0xff555555));
    return c;
}

// Names are padded to five digits ("gen-instrument-00012"), so each is unique and they sort in
// number order; each i yields one release, and i = 10 gives version "2.3.0" with build "110". The
// fixed mt19937 seed of the final shuffle repeats the same order from run to run with the same
// standard library.
DemoCatalogue DemoCatalogue::generated (int count)
{
    DemoCatalogue c;
    std::vector<std::pair<std::string, std::string>> instruments;

    for (int i = 1; i <= count; ++i)
    {
        auto number = juce::String (i).paddedLeft ('0', 5).toStdString();
        auto version = std::to_string (1 + i % 3) + "." + std::to_string (i % 7) + "." + std::to_string (i % 5);
        DemoRelease release { version, std::to_string (100 + i), false, "Release notes of build " + std::to_string (100 + i) + "." };
        // Alpha is opaque, and masking each channel with 0x7f and then setting 0x40 keeps every
        // colour channel between 0x40 and 0x7f; the multiplication wraps in 32-bit unsigned
        // arithmetic.
        auto colour = 0xff000000u | (juce::uint32) ((i * 2654435761u) & 0x7f7f7fu) | 0x404040u;
        auto kind = i % 10;

        // Remainders 0 to 4 make instruments, 5 to 7 effects and 8 and 9 expansions; the empty
        // check guarantees at least one instrument exists before any expansion indexes the list,
        // so the modulo below never divides by zero.
        if (kind < 5 || instruments.empty())
        {
            auto p = plugIn ("gen-instrument-" + number, "Generated Instrument " + std::to_string (i),
                             "Generated instrument", "instrument", { release }, colour);
            p.hasPresets = p.hasAssets = p.hasManual = (i % 2 == 0);
            instruments.emplace_back (p.name, p.title);
            c.items.push_back (p);
        }
        else if (kind < 8)
        {
            c.items.push_back (plugIn ("gen-effect-" + number, "Generated Effect " + std::to_string (i),
                                       "Generated effect", "effect", { release }, colour));
        }
        else
        {
            // Parents come from the instruments made so far: at i = 9 there are instruments 1 to
            // 4, so the first parent is index 9 % 4 = 1 (instrument 2) and, as 9 is a multiple of
            // 3, a second one sits at 63 % 4 = 3 (instrument 4). The two picks can coincide,
            // listing one parent twice.
            std::vector<std::pair<std::string, std::string>> parents { instruments[(size_t) i % instruments.size()] };

            if (i % 3 == 0)
                parents.push_back (instruments[(size_t) (i * 7) % instruments.size()]);

            auto title = "Generated Expansion " + std::to_string (i);
            c.items.push_back (expansion ("gen-expansion-" + number, title, parents,
                                          { title + "/Samples/a.nmx", title + "/Presets/b.preset" },
                                          { release }, colour));
        }
    }

    // The cloud sends its list in no particular order.
    std::shuffle (c.items.begin(), c.items.end(), std::mt19937 (4711));
    return c;
}

// Linear search on the cloud name; the first match wins and null means no such product. The
// pointer points into items and stays valid while the catalogue is not changed.
const DemoProduct* DemoCatalogue::find (const std::string& name) const
{
    for (const auto& p : items)
        if (p.name == name)
            return &p;

    return nullptr;
}

// Walks from the newest release back and returns the first one the account may see; null when the
// product has no releases or, for a customer, only beta ones.
const DemoRelease* DemoCatalogue::latestFor (const DemoProduct& product, bool staff)
{
    for (auto it = product.releases.rbegin(); it != product.releases.rend(); ++it)
        if (staff || ! it->beta)
            return &*it;

    return nullptr;
}

// Exact string match on version, first match in list order; null when the version is unknown.
const DemoRelease* DemoCatalogue::findRelease (const DemoProduct& product, const std::string& version)
{
    for (const auto& r : product.releases)
        if (r.version == version)
            return &r;

    return nullptr;
}

// Only the exact title "Drovel" is spelled with a zero; requestNameOf keeps the same spelling in
// lowercase by testing the key instead.
std::string DemoCatalogue::bundleName (const DemoProduct& product)
{
    return product.title == "Drovel" ? "Dr0vel" : withoutBlanks (product.title);
}

// Example for Big Organ 2: four bundle paths such as
// "/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3", then the preset path under the title with its
// blanks and the asset path under the blank-free key.
std::vector<std::string> DemoCatalogue::contents (const DemoProduct& product)
{
    if (product.category == "extension")
        return product.expansionFiles;

    std::vector<std::string> result;

    for (auto f : product.formats)
        result.push_back (formatFolders[f] + bundleName (product) + "." + formatExtensions[f]);

    if (product.hasPresets)
        result.push_back (makerFolder + product.title + "/Presets/Init.preset");

    if (product.hasAssets)
        result.push_back (makerFolder + product.key + "/appdata/Assets.mna");

    return result;
}

// Expansions are requested by cloud name, plug-ins by key, so "Big Organ 2" is asked for as
// "BigOrgan2" and Drovel as "dr0vel".
std::string DemoCatalogue::requestNameOf (const DemoProduct& product)
{
    if (product.category == "extension")
        return product.name;

    if (product.key == "Drovel")
        return "dr0vel";

    return product.key;
}

// Example: release 2.1.0 of bigorgan2 gives "plugins/bigorgan2-2.1.0.zip", and an expansion goes
// under "expansions/" instead.
std::string DemoCatalogue::archivePath (const DemoProduct& product, const DemoRelease& release)
{
    return std::string (product.category == "extension" ? "expansions/" : "plugins/")
         + product.name + "-" + release.version + ".zip";
}

// Each expansion file becomes one small text entry naming the product, version and file, at the
// same relative path that contents reports.
std::vector<DemoFiles::ZipEntry> DemoCatalogue::archiveEntries (const DemoProduct& product, const DemoRelease& release,
                                                               size_t payloadBytes)
{
    std::vector<DemoFiles::ZipEntry> entries;

    if (product.category == "extension")
    {
        for (const auto& file : product.expansionFiles)
            entries.push_back ({ file, product.title + " " + release.version + ": " + file + "\n" });

        return entries;
    }

    // The top folder is the archive's name without ".zip": the installer looks for it there.
    const auto top = product.name + "-" + release.version + "/";
    // Bundle folders use bundleName but the executable inside uses the plain blank-free title, so
    // for Drovel the bundle is Dr0vel.vst3 and its executable is Drovel.
    const auto bundle = bundleName (product);
    const auto executable = withoutBlanks (product.title);
    const auto identifier = "com.marnholt." + product.name;

    // Each format's bundle gets an Info.plist with the release's version and build and a shell
    // script as its executable.
    for (auto f : product.formats)
    {
        const auto folder = top + bundle + "." + formatExtensions[f] + "/Contents/";
        entries.push_back ({ folder + "Info.plist", DemoFiles::infoPlist (bundle, identifier, release.version, release.build) });
        entries.push_back ({ folder + "MacOS/" + executable, "#!/bin/sh\necho '" + product.title + " " + release.version + "'\n" });
    }

    if (product.hasPresets)
        entries.push_back ({ top + "Presets/Init.preset", "preset of " + product.title + "\n" });

    if (product.hasAssets)
    {
        // The assets form a bundle of their own, with an Info.plist under the product identifier
        // plus ".assets" and 4096 bytes of fixed filler.
        const auto assets = top + "appdata/Assets.mna/Contents/";
        entries.push_back ({ assets + "Info.plist", DemoFiles::infoPlist ("Assets", identifier + ".assets", release.version, release.build) });
        entries.push_back ({ assets + "Resources/assets.bin", std::string (4096, 'a') });
    }

    // Bulk that makes the archive as large as a real product's (for transfer tests and
    // benchmarks); it lies beside the bundles and is not installed.
    if (payloadBytes > 0)
        entries.push_back ({ top + "Payload.bin", DemoFiles::incompressibleBytes (payloadBytes, (juce::uint32) product.name.size()), true });

    return entries;
}

// First the subtitle, a blank line and a heading, then one line per release oldest first; line
// breaks in the notes become spaces because pdfManual draws each string as one text line.
std::vector<std::string> DemoCatalogue::manualLines (const DemoProduct& product)
{
    std::vector<std::string> lines { product.subtitle, "", "Release notes:" };

    for (const auto& r : product.releases)
        lines.push_back (r.version + " (build " + r.build + "): " + juce::String (r.notes).replace ("\n", " ").toStdString());

    return lines;
}
