/*
 * Tests uninstalling plug-ins and expansions through the helper tool inside the sandbox's mapped
 * system root. It covers removing a plug-in's bundle from the format folders together with its
 * data folders, and refusing names and entries that could reach outside the maker's folder. It
 * also covers removing an expansion's files and the folders they leave empty. Each test starts a
 * ScopedHelper and checks that it installed, creates files through SystemRoot::map, and reads the
 * log for the refusals and notes.
 */
#include "HelperToolSupport.h"
#include "TestSupport.h"

#include "install/Installer.h"
#include "platform/SystemRoot.h"

#include <gtest/gtest.h>

using namespace HelperToolSupport;

namespace
{
const juce::String makerFolder { "/Library/Application Support/Marnholt/" };

// A plug-in's bundle in every format folder, named as the installer names them.
juce::Array<juce::File> makeBundles (const juce::String& bundleName)
{
    juce::Array<juce::File> bundles;
    auto types = TypeManager::withDefaults();

    for (int i = 0; i < numPlugInFormats; ++i)
    {
        // Format folder (with its trailing slash), bundle name and extension give for example
        // "/Library/Audio/Plug-Ins/VST3/BigOrgan.vst3", which is then mapped into the sandbox.
        auto bundle = SystemRoot::map (types.paths[i] + bundleName + "." + getPlugInTargetExtension (plugInTargetAt (i)));
        // The executable inside makes the bundle a folder with content, so the removal has to
        // delete a whole tree.
        makeFile (bundle.getChildFile ("Contents/MacOS/" + bundleName));
        bundles.add (bundle);
    }

    return bundles;
}

// The removals are not awaited: the tool carries them out a moment later.
bool allGone (const juce::Array<juce::File>& files)
{
    // Polls with runLoopUntil's default 10 second limit, and is true only once no file of the list
    // exists.
    return TestSupport::runLoopUntil ([&]
    {
        for (auto& file : files)
            if (file.exists())
                return false;

        return true;
    });
}
}

TEST (Uninstall, RemovesAPlugInFromEveryFormatFolderAndItsDataFolders)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    struct Case { const char* name; const char* bundleName; const char* dataFolder; };
    // Covers a data folder named with or without the space, and a name that differs from its
    // bundle and folder only in case.
    const Case cases[] = {
        { "Big Organ", "BigOrgan", "Big Organ" },
        { "Big Organ", "BigOrgan", "BigOrgan" },
        { "dr0vel", "Dr0vel", "Dr0vel" },   // the products page passes "Drovel" so; the names match ignoring case
    };

    // Another plug-in's bundles, made once, must survive all cases.
    auto other = makeBundles ("OtherSynth");

    for (const auto& c : cases)
    {
        auto gone = makeBundles (c.bundleName);
        // The data folder itself, two levels above the preset, is what must disappear.
        gone.add (makeFile (SystemRoot::map (makerFolder + c.dataFolder + "/Presets/a.preset")).getParentDirectory().getParentDirectory());

        // Switched-off formats lose their bundles as well.
        auto types = TypeManager::withDefaults();
        // The vst3 format is switched off, yet its bundle is still in the list that must be gone.
        types.active[toIndex (PlugInTarget::vst3)] = false;

        Installer::unInstall (c.name, types);
        EXPECT_TRUE (allGone (gone)) << c.name;
    }

    for (auto& bundle : other)
        EXPECT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    // The log records the name in the form it was passed.
    EXPECT_TRUE (TestSupport::readLog().contains ("unInstall dr0vel"));
}

TEST (Uninstall, RefusesNamesThatWouldClimbOutOrAreTooShort)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    // What a crafted title could reach: the data folder's parent and its siblings.
    auto kept = juce::Array<juce::File> {
        makeFile (SystemRoot::map ("/Library/Application Support/Other/keep.txt")),
        makeFile (SystemRoot::map (makerFolder + "Big Organ/keep.txt")),
        makeFile (SystemRoot::map (makerFolder + "ab/keep.txt")),
    };

    struct Case { bool expansion; const char* name; bool refused; };
    // Names that climb or hold separators are refused with a log line, while "", "ab" and "a b"
    // are dropped without one. For an expansion even the empty name is refused.
    const Case cases[] = {
        { false, "..", true }, { false, ".", true }, { false, "../Other", true }, { false, ". .", true },
        { false, "Big Organ/../..", true }, { false, "/", true },
        { false, "", false }, { false, "ab", false }, { false, "a b", false },   // too short: nothing, silently
        { true, "", true }, { true, "..", true }, { true, "../Other", true }, { true, "/", true },
    };

    for (const auto& c : cases)
    {
        // Each call is expected to log its own refusal line with the name in angle brackets.
        juce::String refusal = juce::String (c.expansion ? "unInstallExtension" : "unInstall") + " refused the name <" + c.name + ">";

        if (c.expansion)
            Installer::unInstallExtension (c.name, { "keep.txt", "Big Organ/keep.txt" });
        else
            Installer::unInstall (c.name, TypeManager::withDefaults());

        EXPECT_EQ (TestSupport::readLog().contains (refusal), c.refused) << c.name;
    }

    // Anything sent would have been carried out by now: an awaited command comes after it.
    EXPECT_TRUE (helper->deleteFileAwaited (makerFolder + "Nothing").failed());

    // None of the files a crafted name could reach may have been removed.
    for (auto& file : kept)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
}

TEST (Uninstall, RemovesAnExpansionsFilesAndTheFoldersLeftEmpty)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    auto folder = SystemRoot::map (makerFolder + "Big Organ");
    // "Missing/x.wav" is listed but never created, so the call has a missing entry to log.
    std::vector<juce::String> files { "Samples/Kit/a.wav", "Samples/Kit/b.wav", "Samples/Loops/Deep/Deeper/c.wav",
                                      "Presets/p.preset", "Missing/x.wav" };

    for (auto& entry : files)
        if (! entry.startsWith ("Missing"))
            makeFile (folder.getChildFile (entry));

    makeFile (folder.getChildFile ("Presets/.hidden"));           // a folder with only a hidden file stays
    makeFile (folder.getChildFile ("Own/notes.txt"));             // not listed: stays
    folder.getChildFile ("Empty..Named").createDirectory();       // ".." in a name: never removed

    // A link to an empty folder outside is neither followed nor removed.
    auto outside = TestSupport::sandbox().getChildFile ("outside/Empty");
    outside.createDirectory();
    outside.createSymbolicLink (folder.getChildFile ("Linked"), true);

    // Only the listed files are removed; then the folders left empty go, at any depth.
    Installer::unInstallExtension ("Big Organ", files);

    // The call waits for each sweep's removals, so the nested empty folders are gone already.
    for (auto* gone : { "Samples", "Presets/p.preset" })
        EXPECT_FALSE (folder.getChildFile (gone).exists()) << gone;

    // A hidden file, an unlisted file, a name with ".." in it and the link all keep their entries.
    for (auto* kept : { "Presets/.hidden", "Own/notes.txt", "Empty..Named", "Linked" })
        EXPECT_TRUE (folder.getChildFile (kept).exists()) << kept;

    EXPECT_TRUE (folder.isDirectory()) << "the expansion's folder itself stays";
    EXPECT_TRUE (outside.isDirectory());

    auto log = TestSupport::readLog();
    EXPECT_TRUE (log.contains ("unInstallExtension Big Organ"));
    // Log lines use the unmapped system path, indented by three spaces.
    EXPECT_TRUE (log.contains ("   will delete /Library/Application Support/Marnholt/Big Organ/Samples/Kit/a.wav"));
    EXPECT_TRUE (log.contains ("   NOT FOUND: /Library/Application Support/Marnholt/Big Organ/Missing/x.wav"));
}

TEST (Uninstall, RefusesExpansionEntriesOutsideTheExpansionsFolder)
{
    ScopedHelper helper;
    ASSERT_TRUE (helper.installed);

    auto sibling = makeFile (SystemRoot::map (makerFolder + "Other/keep.wav"));
    auto bundle = makeFile (SystemRoot::map ("/Library/Audio/Plug-Ins/VST3/Big Organ.vst3/Contents/MacOS/Big Organ"));
    auto own = makeFile (SystemRoot::map (makerFolder + "Big Organ/Kit/keep.wav"));

    // Climbing, absolute, empty and dot-only entries must all be refused, and none may touch the
    // files made above.
    const std::vector<juce::String> entries { "../Other/keep.wav", "Kit/../../Other/keep.wav", "/Library/Audio/Plug-Ins/VST3/Big Organ.vst3",
                                              "", ".", "./", "Kit/.." };

    Installer::unInstallExtension ("Big Organ", entries);

    EXPECT_TRUE (sibling.existsAsFile());
    EXPECT_TRUE (bundle.existsAsFile());
    EXPECT_TRUE (own.existsAsFile());

    auto log = TestSupport::readLog();

    // Each entry is expected to get its own refusal line, with the entry in angle brackets.
    for (auto& entry : entries)
        EXPECT_TRUE (log.contains ("   refused entry <" + entry + ">")) << entry;
}
