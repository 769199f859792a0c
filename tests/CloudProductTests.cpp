/*
 * Tests MarnCloud::Product. It covers parsing a reply record, where missing or wrongly typed keys
 * fall back to defaults, and copies that share the reply's lists. It also covers reading a
 * settings value from the per-title folder and then the garageBand tree, and refusing titles or
 * keys that would leave their folder. The last checks are the local file path for each target and
 * versions that stay invalid when nothing is installed.
 */
#include "TestSupport.h"

#include "cloud/MarnCloudProduct.h"
#include "cloud/ProductSettingsFile.h"

#include <gtest/gtest.h>

using ProductSettingsFile::Location;

namespace
{
MarnCloud::Product fromJson (const char* text)
{
    return MarnCloud::Product (juce::JSON::parse (juce::String (text)));
}

// ASSERT_TRUE inside this void helper ends only the helper, not the calling test.
void writeBuild (Location location, const juce::String& title, const juce::String& key, const juce::String& build)
{
    auto file = ProductSettingsFile::open (location, title, key, false);
    file->setValue ("build", build);
    ASSERT_TRUE (file->save());
}
}

TEST (CloudProduct, ReadsEveryKeyAndDefaultsWhatIsMissing)
{
    // The numeric build 214 reads as "214", the number 7 in contents reads back as "7", and the
    // file size of 5000000000, beyond 32 bits, is kept whole.
    auto full = fromJson (R"({"title": "Big Organ 2", "subtitle": "Organs", "name": "bigorgan2", "local_key_name": "BigOrgan2",
                              "icon": "i.png", "ui_image": "u.png", "version": "2.1.0", "build": 214, "build_group": "public",
                              "beta": true, "public": true, "category": "instrument", "parents": [{"name": "p"}],
                              "contents": ["/a", 7], "product_page_url": "http://x/p", "has_manual": true,
                              "release_notes": "notes", "filesize": 5000000000})");
    EXPECT_EQ (full.title, "Big Organ 2");
    EXPECT_EQ (full.subtitle, "Organs");
    EXPECT_EQ (full.local_key_name, "BigOrgan2");
    EXPECT_EQ (full.ui_image, "u.png");
    EXPECT_EQ (full.build, "214");
    EXPECT_TRUE (full.beta && full.isPublic && full.has_manual);
    ASSERT_NE (full.getParents(), nullptr);
    EXPECT_EQ (full.getParents()->size(), 1);
    ASSERT_NE (full.getContents(), nullptr);
    EXPECT_EQ ((*full.getContents())[1].toString(), "7");
    EXPECT_EQ (full.filesize, 5000000000LL);

    // Copies share the reply's lists, which live as long as any copy.
    auto copy = full;
    full = MarnCloud::Product();
    ASSERT_NE (copy.getContents(), nullptr);
    EXPECT_EQ ((*copy.getContents())[0].toString(), "/a");

    // An empty object, a bare string, an array, and an object whose values have the wrong types
    // all give empty strings, false flags, null lists, size 0 and invalid local versions.
    for (auto text : { "{}", "\"plain\"", "[1, 2]", "{\"parents\": \"no list\", \"contents\": null, \"title\": null}" })
    {
        auto empty = fromJson (text);
        EXPECT_TRUE (empty.title.isEmpty() && empty.name.isEmpty() && empty.version.isEmpty() && empty.category.isEmpty()) << text;
        EXPECT_FALSE (empty.beta || empty.isPublic || empty.has_manual) << text;
        EXPECT_EQ (empty.getParents(), nullptr) << text;
        EXPECT_EQ (empty.getContents(), nullptr) << text;
        EXPECT_EQ (empty.filesize, 0) << text;
        EXPECT_EQ (empty.localVersion[4].invalid, 1) << text;
    }
}

// "Both" gives 5: the per-title value wins over 6 from garageBand. "GarageOnly" has an empty
// per-title build, so 7 is read from garageBand instead. "FlatOnly" was written only to the flat
// location and gives "".
TEST (CloudProduct, SettingsValueComesFromTheTitleFolderThenGarageBand)
{
    writeBuild (Location::perTitle, "Both", "BothKey", "5");
    writeBuild (Location::garageBand, "Both", "BothKey", "6");
    writeBuild (Location::perTitle, "GarageOnly", "GKey", "");
    writeBuild (Location::garageBand, "GarageOnly", "GKey", "7");
    writeBuild (Location::flat, "FlatOnly", "FKey", "9");
    writeBuild (Location::perTitle, "Drovel", "DrovelKey", "42");

    struct Case { const char* title; const char* key; const char* expected; };
    const Case cases[] = {
        { "Both", "BothKey", "5" },
        { "GarageOnly", "GKey", "7" },
        { "FlatOnly", "FKey", "" },      // the old flat file is never read
        { "Nothing", "NoKey", "" },
        { "Drovel", "DrovelKey", "42" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MarnCloud::Product::getValueFromSettings (c.title, c.key, "build"), juce::String (c.expected)) << c.title;

    // Drovel's file was written to the "Dr0vel" folder, the same folder the read found it in.
    EXPECT_TRUE (TestSupport::home().getChildFile ("Library/Application Support/Marnholt/Dr0vel/DrovelKey.settings").existsAsFile());
    EXPECT_TRUE (TestSupport::home().getChildFile ("Library/Containers/com.apple.garageband10/Data/Library/Application Support/"
                                                   "Marnholt/GarageOnly/GKey.settings").existsAsFile());
}

// Titles with ".." or "/" and a key containing "../" each give "", even though
// "../Marnholt/Outside" would reach a file that exists. The refusal is logged with the title and
// key.
TEST (CloudProduct, NamesThatWouldLeaveTheirFolderAreRefused)
{
    // A file that an unsafe title would reach from the per-title folder.
    writeBuild (Location::perTitle, "Outside", "Key", "13");

    for (auto title : { "../Marnholt/Outside", "..", "a/b" })
        EXPECT_EQ (MarnCloud::Product::getValueFromSettings (title, "Key", "build"), juce::String()) << title;

    EXPECT_EQ (MarnCloud::Product::getValueFromSettings ("Outside", "../Outside/Key", "build"), juce::String());
    EXPECT_TRUE (TestSupport::readLog().contains ("getValueFromSettings: refused settings name, title <..> key <Key>"));

    // A title or key that would climb out of its folder gives an empty path for plug-in targets as
    // well as for the asset target.
    auto bad = fromJson (R"({"title": "../../../etc/x", "local_key_name": "../k"})");
    EXPECT_EQ (bad.fetchLocalFile (PlugInTarget::vst3, TypeManager::withDefaults()).getFullPathName(), juce::String());
    EXPECT_EQ (bad.fetchLocalFile (PlugInTarget::assets, TypeManager::withDefaults()).getFullPathName(), juce::String());
}

// Plug-in files are named after the title without spaces, with Drovel becoming Dr0vel. The asset
// path uses local_key_name instead: "BigOrgan", not BigOrgan2. With an empty key, appdata sits
// directly in the parent folder.
TEST (CloudProduct, LocalFilesPerTarget)
{
    auto types = TypeManager::withDefaults();

    struct Case { const char* title; const char* key; PlugInTarget target; const char* path; };
    const Case cases[] = {
        { "Big Organ 2", "BigOrgan", PlugInTarget::vst3, "/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3" },
        { "Big Organ 2", "BigOrgan", PlugInTarget::aax, "/Library/Application Support/Avid/Audio/Plug-Ins/BigOrgan2.aaxplugin" },
        { "Big Organ 2", "BigOrgan", PlugInTarget::assets, "/Library/Application Support/Marnholt/BigOrgan/appdata/Assets.mna" },
        { "Drovel", "DrovelKey", PlugInTarget::au, "/Library/Audio/Plug-Ins/Components/Dr0vel.component" },
        { "Drovel", "DrovelKey", PlugInTarget::assets, "/Library/Application Support/Marnholt/DrovelKey/appdata/Assets.mna" },
        { "Tab\tName", "", PlugInTarget::assets, "/Library/Application Support/Marnholt/appdata/Assets.mna" },
    };

    for (const auto& c : cases)
    {
        MarnCloud::Product p;
        p.title = c.title;
        p.local_key_name = c.key;
        EXPECT_EQ (p.fetchLocalFile (c.target, types).getFullPathName(), juce::String (c.path)) << c.title;
    }
}

// With no files installed, every local version reads 1.0.0 and no mismatch is reported.
TEST (CloudProduct, NothingInstalledLeavesEveryVersionInvalid)
{
    auto product = fromJson (R"({"title": "Big Organ 2", "local_key_name": "BigOrgan2"})");
    product.initLocalVersions (TypeManager::withDefaults());

    for (auto& v : product.localVersion)
        EXPECT_EQ (v.toString(), "1.0.0");

    EXPECT_FALSE (product.versionMismatch);
}
