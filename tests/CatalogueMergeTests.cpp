/*
 * Tests CatalogueMerge::merge, which turns MarnCloud::Product records into the sorted list of
 * Product entries. Titles without a parent come first, sorted with numbers compared by value and
 * case ignored. Each expansion follows, once under every parent present in the list. Entries carry
 * derived fields such as the name without spaces, the key, one binary per active target with its
 * local file, and versions read through the helper tool. Old flat settings files move into title
 * folders only when merge's last argument is true. The helpers either fetch records from the
 * development server or build them from literal JSON.
 */
#include "CloudTestSupport.h"

#include "cloud/Account.h"
#include "cloud/CatalogueMerge.h"
#include "cloud/ProductSettingsFile.h"
#include "platform/SystemRoot.h"

#include "HelperToolSupport.h"
#include "ProductsPageDemo.h"

using ProductSettingsFile::Location;

namespace
{
// Fetches the catalogue with the server's token for that e-mail, without going through login.
std::vector<MarnCloud::Product> fetchAs (const DevServerProcess& server, const juce::String& email)
{
    MarnCloud::Account account;
    account.token = server.tokenFor (email);
    return fetchCatalogue (account);
}

// JSON that is not an array gives no records; each array element becomes a record, whether or not
// it is an object.
std::vector<MarnCloud::Product> recordsFrom (const char* json)
{
    std::vector<MarnCloud::Product> records;
    auto parsed = juce::JSON::parse (juce::String (json));

    if (auto* list = parsed.getArray())
        for (auto& element : *list)
            records.emplace_back (element);

    return records;
}

// Expansions print as "title / parentTitle", so one expansion under two parents gives two distinct
// strings.
juce::StringArray titlesAndParents (const std::vector<Product>& list)
{
    juce::StringArray result;

    for (auto& p : list)
        result.add (p.parentTitle.isEmpty() ? p.title : p.title + " / " + p.parentTitle);

    return result;
}

// With the default empty parentTitle, only entries without a parent match.
const Product* findRecord (const std::vector<Product>& list, const juce::String& title, const juce::String& parentTitle = {})
{
    for (auto& p : list)
        if (p.title == title && p.parentTitle == parentTitle)
            return &p;

    return nullptr;
}

// Target indexes in binaries order; with default types these are 0 to 4.
juce::Array<int> targetsOf (const Product& p)
{
    juce::Array<int> targets;

    for (auto& b : p.binaries)
        targets.add (toIndex (b.target));

    return targets;
}
}

using CatalogueMergeTest = CloudServerTest;

// "Halvard 9" comes before "Halvard 10", so the numbers are compared by value, not character by
// character. Nordic Choir appears once under each of its two parents, after all titles that have
// no parent.
TEST_F (CatalogueMergeTest, DemoCatalogueBecomesTheSortedProductList)
{
    auto list = CatalogueMerge::merge (fetchAs (server, customer), TypeManager::withDefaults(), false);

    EXPECT_EQ (titlesAndParents (list).joinIntoString (", "),
               "alpha Strings, Big Organ 2, Drovel, Echo Field, Halvard 9, Halvard 10, Quor, "
               "Cathedral Pipes / Big Organ 2, Nordic Choir / Big Organ 2, Nordic Choir / Drovel");

    auto* choir = findRecord (list, "Nordic Choir", "Drovel");
    ASSERT_NE (choir, nullptr);
    EXPECT_EQ (choir->subtitle, "Expansion for Drovel");
    EXPECT_EQ (choir->parentName, "drovel");
    EXPECT_EQ (choir->category, "extension");
    EXPECT_EQ (juce::StringArray (choir->contents.data(), (int) choir->contents.size()).joinIntoString ("|"),
               "Nordic Choir/Samples/choir.nmx|Nordic Choir/Presets/Soft Choir.preset");

    auto* organ = findRecord (list, "Big Organ 2");
    ASSERT_NE (organ, nullptr);
    // Both come from "Big Organ 2" with its spaces removed.
    EXPECT_EQ (organ->nameNoSpaces, "BigOrgan2");
    EXPECT_EQ (organ->key, "BigOrgan2");
    EXPECT_EQ (organ->latestVersion.toString(), "2.1.0");   // the beta build is for staff
    EXPECT_EQ (organ->installedBuild, "1");
    EXPECT_TRUE (organ->has_manual);
    EXPECT_TRUE (organ->icon.endsWith ("/files/images/bigorgan2-icon.png"));
    // With default types there is one binary per target; index 3 is the VST3 bundle and index 4
    // the asset file.
    EXPECT_EQ (targetsOf (*organ), juce::Array<int> ({ 0, 1, 2, 3, 4 }));
    EXPECT_EQ (organ->binaries[3].localFile.getFullPathName(), "/Library/Audio/Plug-Ins/VST3/BigOrgan2.vst3");
    EXPECT_EQ (organ->binaries[4].localFile.getFullPathName(), "/Library/Application Support/Marnholt/BigOrgan2/appdata/Assets.mna");

    auto* echo = findRecord (list, "Echo Field");
    ASSERT_NE (echo, nullptr);
    EXPECT_EQ (echo->build, "105");   // sent as a number
    EXPECT_EQ (echo->category, "effect");

    auto* quor = findRecord (list, "Quor");
    ASSERT_NE (quor, nullptr);
    EXPECT_TRUE (quor->subtitle.isEmpty() && quor->icon.isEmpty() && quor->ui_image.isEmpty());
    // Quor keeps an entry for the VST target, but its local file path is empty.
    EXPECT_EQ (quor->binaries[2].target, PlugInTarget::vst);
    EXPECT_EQ (quor->binaries[2].localFile.getFullPathName(), juce::String());
    EXPECT_EQ (quor->binaries[3].localFile.getFullPathName(), "/Library/Audio/Plug-Ins/VST3/Quor.vst3");

    // The staff account sees the beta-only Glass Verb and the newer 2.2.0 as the latest Big Organ
    // 2 version.
    auto staffList = CatalogueMerge::merge (fetchAs (server, staff), TypeManager::withDefaults(), false);
    auto* beta = findRecord (staffList, "Glass Verb");
    ASSERT_NE (beta, nullptr);
    EXPECT_TRUE (beta->beta);
    EXPECT_FALSE (beta->isPublic);
    EXPECT_EQ (beta->build_group, "beta");
    EXPECT_EQ (findRecord (staffList, "Big Organ 2")->latestVersion.toString(), "2.2.0");
}

// Parents match only by exact name. "Synth", the empty name, the string entry and the absent
// "gone" add nothing. "Lonely" and "No Parents" are dropped, while "Odd" (category "Extension")
// stays as a title of its own. The order ", Odd, synth, Zed 9" shows that case is ignored: plain
// ASCII order would put "Zed" before "synth".
TEST (CatalogueMerge, ExpansionsOnlyUnderPresentParents)
{
    auto records = recordsFrom (R"([
        {"title": "Pack", "name": "pack", "category": "extension",
         "parents": [{"name": "Synth", "title": "Wrong Case"}, {"name": "", "title": "No Name"}, "not an object",
                     {"name": "synth", "title": "Synth"}, {"name": "pack2", "title": "Pack Two"}, {"name": "gone", "title": "Gone"}]},
        {"title": "Pack Two", "name": "pack2", "category": "extension", "parents": [{"name": "synth", "title": "Synth"}]},
        {"title": "Lonely", "name": "lonely", "category": "extension", "parents": [{"name": "gone", "title": "Gone"}]},
        {"title": "No Parents", "name": "noparents", "category": "extension"},
        {"title": "Odd", "name": "odd", "category": "Extension", "subtitle": "kept"},
        {"title": "synth", "name": "synth", "category": "instrument"},
        {"title": "Zed 10", "name": "zed10"},
        {"title": "Zed 9", "name": "zed9"},
        {"name": "untitled"}
    ])");

    auto list = CatalogueMerge::merge (records, TypeManager::withDefaults(), false);

    // Expansions by title, each parent in list order; "Pack" finds "Pack Two" only if it came first.
    EXPECT_EQ (titlesAndParents (list).joinIntoString (", "),
               ", Odd, synth, Zed 9, Zed 10, Pack / Synth, Pack Two / Synth");

    auto* odd = findRecord (list, "Odd");
    ASSERT_NE (odd, nullptr);
    EXPECT_EQ (odd->subtitle, "kept");
    EXPECT_TRUE (odd->parentName.isEmpty());

    // A record with no title still gets version 1.0.0 marked invalid, build "1" and no contents.
    auto* untitled = findRecord (list, "");
    ASSERT_NE (untitled, nullptr);
    EXPECT_EQ (untitled->latestVersion.toString(), "1.0.0");
    EXPECT_EQ (untitled->latestVersion.invalid, 1);
    EXPECT_EQ (untitled->installedBuild, "1");
    EXPECT_TRUE (untitled->contents.empty());
}

// With aax and vst switched off, targets 0 and 2 are dropped, leaving {1, 3, 4}. With every target
// off, the asset entry 4 is still there. Removing spaces keeps the tab: "Two  Blanks\tTab" becomes
// "TwoBlanks\tTab".
TEST (CatalogueMerge, SwitchedOffFormatsGetNoEntry)
{
    auto records = recordsFrom (R"([{"title": "Two  Blanks\tTab", "name": "x", "category": "effect"}])");
    auto types = TypeManager::withDefaults();

    for (auto t : { PlugInTarget::aax, PlugInTarget::vst })
        types.active[toIndex (t)] = false;

    auto list = CatalogueMerge::merge (records, types, false);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (targetsOf (list[0]), juce::Array<int> ({ 1, 3, 4 }));
    EXPECT_EQ (list[0].nameNoSpaces, "TwoBlanks\tTab");

    for (auto& active : types.active)
        active = false;

    EXPECT_EQ (targetsOf (CatalogueMerge::merge (records, types, false)[0]), juce::Array<int> ({ 4 }));

    // A copied entry is independent: changing its installedBuild leaves the original at "1".
    auto copy = list[0];
    copy.installedBuild = "99";
    EXPECT_EQ (list[0].installedBuild, "1");
}

TEST (CatalogueMerge, MovesOldSettingsFilesIntoTitleFolders)
{
    // Writes <root>/<key>.settings in the old flat layout, holding "old <key>" so the moved file
    // can be recognised.
    auto flatFile = [] (Location tree, const juce::String& key)
    {
        auto file = ProductSettingsFile::root (tree).getChildFile (key + ".settings");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("old " + key);
        return file;
    };

    const Location trees[] { Location::perTitle, Location::garageBand };

    // Per tree: Big Organ and Dr0vel have folders waiting; Taken's folder already holds a newer
    // file; No Folder has no folder; EvilKey belongs to the title "../.."; and ExpansionKey
    // belongs to an expansion.
    for (auto tree : trees)
    {
        flatFile (tree, "OrganKey");
        ProductSettingsFile::root (tree).getChildFile ("Big Organ").createDirectory();
        flatFile (tree, "DrovelKey");
        ProductSettingsFile::root (tree).getChildFile ("Dr0vel").createDirectory();
        flatFile (tree, "TakenKey");
        ProductSettingsFile::root (tree).getChildFile ("Taken").createDirectory();
        ProductSettingsFile::file (tree, "Taken", "TakenKey").replaceWithText ("new");
        flatFile (tree, "NoFolderKey");
        flatFile (tree, "EvilKey");
        flatFile (tree, "ExpansionKey");
    }

    const char* json = R"([
        {"title": "Big Organ", "name": "organ", "local_key_name": "OrganKey", "category": "instrument"},
        {"title": "Drovel", "name": "drovel", "local_key_name": "DrovelKey", "category": "instrument"},
        {"title": "Taken", "name": "taken", "local_key_name": "TakenKey", "category": "effect"},
        {"title": "No Folder", "name": "nofolder", "local_key_name": "NoFolderKey", "category": "effect"},
        {"title": "../..", "name": "evil", "local_key_name": "EvilKey", "category": "effect"},
        {"title": "Expansion", "name": "exp", "local_key_name": "ExpansionKey", "category": "extension",
         "parents": [{"name": "organ", "title": "Big Organ"}]}
    ])";

    // With the last argument false, no file is moved.
    CatalogueMerge::merge (recordsFrom (json), TypeManager::withDefaults(), false);

    for (auto tree : trees)
        EXPECT_TRUE (ProductSettingsFile::root (tree).getChildFile ("OrganKey.settings").existsAsFile());

    CatalogueMerge::merge (recordsFrom (json), TypeManager::withDefaults(), true);

    for (auto tree : trees)
    {
        auto root = ProductSettingsFile::root (tree);
        // Only two files move: OrganKey into "Big Organ" and DrovelKey into "Dr0vel", the folder
        // the title "Drovel" maps to. TakenKey stays, because the target already exists and keeps
        // "new". The file of a title without a folder stays, the "../.." title is refused and
        // logged, and the expansion's file stays flat.
        EXPECT_FALSE (root.getChildFile ("OrganKey.settings").exists());
        EXPECT_EQ (root.getChildFile ("Big Organ/OrganKey.settings").loadFileAsString(), "old OrganKey");
        EXPECT_TRUE (root.getChildFile ("Dr0vel/DrovelKey.settings").existsAsFile());
        EXPECT_EQ (root.getChildFile ("TakenKey.settings").loadFileAsString(), "old TakenKey");
        EXPECT_EQ (root.getChildFile ("Taken/TakenKey.settings").loadFileAsString(), "new");
        EXPECT_TRUE (root.getChildFile ("NoFolderKey.settings").existsAsFile());
        EXPECT_TRUE (root.getChildFile ("EvilKey.settings").existsAsFile());
        EXPECT_TRUE (root.getChildFile ("ExpansionKey.settings").existsAsFile());
    }

    EXPECT_TRUE (TestSupport::readLog().contains ("moveSettings: refused settings name, title <../..> key <EvilKey>"));
}

// Version strings are listed in target order, with "-" for a file that does not exist. Quor (AU
// 1.2.0, VST3 1.2.1) and Echo Field (VST 1.0.5, VST3 with an empty version that reads as 1.0.0)
// are mismatches. Big Organ 2, with three equal versions, and Halvard 9, with nothing installed,
// are not.
TEST_F (CatalogueMergeTest, InstalledVersionsAreReadThroughTheHelperTool)
{
    using namespace HelperToolSupport;
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    // Big Organ 2: AU and VST3 of one version and its asset bundle; Drovel: one format only;
    // Quor: formats of different versions; Echo Field: a bundle without a version.
    writeInfoPlist (SystemRoot::map ("/Library/Audio/Plug-Ins/Components/BigOrgan2.component"), "2.0.3");
    // Written through a lower-case path but read at the mixed-case localFile path, so the check
    // depends on the lookup ignoring case.
    writeInfoPlist (SystemRoot::map ("/library/audio/plug-ins/vst3/BigOrgan2.vst3"), "2.0.3");
    writeInfoPlist (SystemRoot::map ("/Library/Application Support/Marnholt/BigOrgan2/appdata/Assets.mna"), "2.0.3");
    writeInfoPlist (SystemRoot::map ("/Library/Audio/Plug-Ins/VST3/Dr0vel.vst3"), "1.4.2");
    writeInfoPlist (SystemRoot::map ("/Library/Audio/Plug-Ins/Components/Quor.component"), "1.2.0");
    writeInfoPlist (SystemRoot::map ("/Library/Audio/Plug-Ins/VST3/Quor.vst3"), "1.2.1");
    writeInfoPlist (SystemRoot::map ("/Library/Audio/Plug-Ins/VST/Quor.vst"), "9.9.9");   // its VST entry names no file
    writeInfoPlist (SystemRoot::map ("/Library/Audio/Plug-Ins/VST3/EchoField.vst3"), "");
    writeInfoPlist (SystemRoot::map ("/Library/Audio/Plug-Ins/VST/EchoField.vst"), "1.0.5");

    auto records = fetchAs (server, customer);
    auto list = CatalogueMerge::merge (records, TypeManager::withDefaults(), false);

    struct Case { const char* title; const char* versions; bool mismatch; };
    const Case cases[] = {
        { "Big Organ 2", "- 2.0.3 - 2.0.3 2.0.3", false },
        { "Drovel", "- - - 1.4.2 -", false },
        { "Quor", "- 1.2.0 - 1.2.1 -", true },
        { "Echo Field", "- - 1.0.5 1.0.0 -", true },
        { "Halvard 9", "- - - - -", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto* record = findRecord (list, c.title);
        ASSERT_NE (record, nullptr);

        juce::StringArray versions;

        for (auto& binary : record->binaries)
            versions.add (SystemRoot::exists (binary.localFile.getFullPathName()) ? juce::String (binary.installed.toString())
                                                                                  : juce::String ("-"));

        EXPECT_EQ (versions.joinIntoString (" "), juce::String (c.versions));

        // The mismatch flag is checked on the raw cloud record after initLocalVersions, not on the
        // merged entry.
        auto cloud = std::find_if (records.begin(), records.end(), [&] (const MarnCloud::Product& p) { return p.title == c.title; });
        ASSERT_NE (cloud, records.end());
        cloud->initLocalVersions (TypeManager::withDefaults());
        EXPECT_EQ (cloud->versionMismatch, c.mismatch);
    }

    // Latest 2.1.0 against installed VST3 2.0.3 compares as 1.
    EXPECT_EQ (findRecord (list, "Big Organ 2")->latestVersion.compare (findRecord (list, "Big Organ 2")->binaries[3].installed), 1);
}
