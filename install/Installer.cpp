/*
 * Downloads product archives, manuals and application updates on background threads, and places
 * their contents or removes installed products and expansions through the privileged helper tool.
 * A product download waits for one of a limited number of slots and claims a numbered folder. It
 * then transfers the archive with resuming retries, unpacks it with unzip, and sends every move
 * and chmod to the helper in one awaited batch. Outcomes reach the caller through complete, which
 * serialises the completion callback. Threads start only through launchThread, so stopAllAndWait
 * can set each live installer's stop flag and wait for them.
 */
#include "install/Installer.h"

#include "app/DelayedCall.h"
#include "app/GlobalLogger.h"
#include "cloud/ProductSettingsFile.h"
#include "install/ArchiveTransfer.h"
#include "install/DownloadFolders.h"
#include "install/helper/HelperBridge.h"
#include "install/helper/PrivToolProtocol.h"
#include "platform/AppBundle.h"
#include "platform/NSLog.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemRoot.h"
#include "platform/UserFolders.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <set>

namespace
{
// Upper bound on passes that remove empty folders after an expansion's files are gone: each pass
// can empty the parent of a folder it removed, so five passes clear at most five nested levels.
constexpr int maxSweeps = 5;
// How long, in milliseconds, removeAndWait waits for the helper tool to answer one batch of
// removals.
constexpr int removalWaitMs = 10000;

// Names come from the cloud and are joined into privileged deletes.
using ProductSettingsFile::isSafeName;

// No entry may climb out of the folder it is placed in: a plug-in's absolute path out of the
// system's folders, an expansion's relative one out of the expansion's folder.
bool hasParentSegment (const juce::String& path)
{
    // Only a segment that is exactly ".." counts, so "a/../b" is caught while "a/..b" passes.
    for (auto& segment : juce::StringArray::fromTokens (path, "/", {}))
        if (segment == "..")
            return true;

    return false;
}

// An expansion's entry must name something inside the expansion's folder: relative, with no
// ".." segment, and not the folder itself.
bool isSafeEntry (const juce::String& entry)
{
    // A leading "/" is refused outright, so an entry is always joined below the expansion's prefix
    // as a relative path.
    if (entry.startsWithChar ('/') || hasParentSegment (entry))
        return false;

    // At least one segment must name something: "", "." and "./." all mean the folder itself and
    // are refused, so an entry can never remove the whole expansion folder.
    for (auto& segment : juce::StringArray::fromTokens (entry, "/", {}))
        if (segment.isNotEmpty() && segment != ".")
            return true;

    return false;
}

// Text after the last "/": "/Library/Audio/Plug-Ins/VST3/Pad.vst3" gives "Pad.vst3".
juce::String lastSegment (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}

// Product downloads holding a slot: waitForDownloadSlot increments it, and it is decremented once
// downloadToFileInside returns.
std::atomic<int> numDownloads { 0 };

// Entries under this prefix are AU, VST or VST3 bundles. The entry's own folder is ignored, and
// the bundle goes to the format's path from TypeManager.
const juce::String audioPlugInsFolder ("/Library/Audio/Plug-Ins/");
const juce::String aaxPlugInsFolder ("/Library/Application Support/Avid/Audio/Plug-Ins/");

// Used by unInstall without awaiting any reply; with no helper tool the path is only printed.
void sendRemoval (const juce::String& path)
{
    printLine ("HelperBridge deleteFile! <" + path + ">");

    if (theHelper != nullptr)
        theHelper->deleteFile (path);
}

// Sends the removals in order and waits (bounded) until the tool has answered them all, so
// that what is listed next shows their effect.
bool removeAndWait (const juce::StringArray& paths)
{
    // An empty list succeeds without the helper, so an expansion whose files are already gone
    // still gets its empty folders swept.
    if (paths.isEmpty())
        return true;

    for (auto& path : paths)
        printLine ("HelperBridge deleteFile! <" + path + ">");

    // Without a helper tool the batch fails, which ends unInstallExtension before any sweep.
    auto result = theHelper != nullptr ? theHelper->deleteFilesAwaited (paths, removalWaitMs)
                                       : juce::Result::fail ("no helper tool client");

    if (result.failed())
        globalLoggerLog ("   removal failed: " + result.getErrorMessage());

    return result.wasOk();
}

bool isEmptyFolder (const juce::File& folder)
{
    // The folder is empty when its iterator already equals the end iterator. Hidden entries count,
    // since ignoreHiddenFiles is not requested.
    juce::RangedDirectoryIterator entries (folder, false, "*", juce::File::findFilesAndDirectories);
    return entries == juce::RangedDirectoryIterator();
}

// The empty folders below the expansion's folder, in the system's own text as the prefix
// spells it. Links are neither followed nor removed.
juce::StringArray emptyFoldersBelow (const juce::File& folder, const juce::String& prefix)
{
    juce::StringArray empty;

    // Recursive and not following links. A folder emptied only by this pass's removals shows up as
    // empty in the next pass.
    for (auto& directory : folder.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no))
    {
        // Spelled under the prefix for the helper: prefix "<data>/Pad/" and relative path "a/b"
        // give "<data>/Pad/a/b".
        auto text = prefix + directory.getRelativePathFrom (folder);

        // Links and any text holding ".." are skipped, so the sweep only removes real folders
        // below the prefix.
        if (directory.isSymbolicLink() || text.contains (".."))
            continue;

        if (isEmptyFolder (directory))
            empty.add (text);
    }

    return empty;
}
}

void Installer::unInstall (juce::String name, TypeManager typeManager)
{
    globalLoggerLog ("unInstall " + name);

    if (name.isEmpty())
        return;

    // Plug-in bundles and a second data folder use the name without spaces: "Big Pad" gives
    // "BigPad".
    auto shortName = name.removeCharacters (" ");

    // Both spellings are checked because either one is joined into a path the helper deletes.
    if (! isSafeName (name) || ! isSafeName (shortName))
    {
        globalLoggerLog ("unInstall refused the name <" + name + ">");
        return;
    }

    // A short name under three characters, such as "A B" giving "AB", returns without any removal.
    if (shortName.length() < 3)
        return;

    // Candidates are the data folder under both spellings, then one bundle per plug-in format, in
    // that format's folder and with its extension.
    juce::StringArray candidates { makerDataFolder + "/" + name, makerDataFolder + "/" + shortName };

    for (int i = 0; i < numPlugInFormats; ++i)
        candidates.add (typeManager.paths[i] + "/" + shortName + "." + getPlugInTargetExtension (plugInTargetAt (i)));

    for (auto& candidate : candidates)
    {
        printText ("marnFolder " + candidate);

        // Only existing candidates are sent, without waiting, so unInstall returns before the
        // helper has removed anything.
        if (SystemRoot::exists (candidate))
            sendRemoval (candidate);
    }
}

void Installer::unInstallExtension (juce::String name, std::vector<juce::String> files)
{
    globalLoggerLog ("unInstallExtension " + name);

    // An empty name would make the whole shared data folder the expansion's folder.
    if (name.isEmpty() || ! isSafeName (name))
    {
        globalLoggerLog ("unInstallExtension refused the name <" + name + ">");
        return;
    }

    // Every entry and every swept folder is spelled with this prefix, so deletions stay below the
    // expansion's folder.
    auto prefix = makerDataFolder + "/" + name + "/";
    juce::StringArray present;

    for (auto& entry : files)
    {
        if (! isSafeEntry (entry))
        {
            globalLoggerLog ("   refused entry <" + entry + ">");
            continue;
        }

        auto path = prefix + entry;
        globalLoggerLog ("   will delete " + path);

        // A missing entry is logged and otherwise ignored; refused entries are likewise skipped
        // while the rest still go.
        if (SystemRoot::exists (path))
            present.add (path);
        else
            globalLoggerLog ("   NOT FOUND: " + path);
    }

    // Folders are swept only after the helper confirmed every removal; a failed or timed-out batch
    // ends here.
    if (! removeAndWait (present))
        return;

    // The same folder as a File, so it can be listed locally while removals are sent under the
    // prefix's text.
    auto folder = SystemRoot::map (prefix);

    for (int sweep = 0; sweep < maxSweeps; ++sweep)
    {
        auto empty = emptyFoldersBelow (folder, prefix);

        // Stops as soon as nothing empty remains or a batch fails, otherwise after maxSweeps
        // passes.
        if (empty.isEmpty() || ! removeAndWait (empty))
            return;
    }
}

//==============================================================================
namespace
{
// Every installer that has started a thread, and the number of those threads still running:
// at the end of a run they are stopped and awaited, so none outlives what it uses.
std::mutex& liveLock()
{
    static std::mutex lock;
    return lock;
}

// Weak pointers, so the list keeps no installer alive; expired entries are pruned each time a
// thread starts.
std::vector<std::weak_ptr<Installer>>& liveInstallers()
{
    static std::vector<std::weak_ptr<Installer>> installers;
    return installers;
}

// Threads started by launchThread whose body has not yet returned.
std::atomic<int> runningThreads { 0 };
}

void Installer::launchThread (std::function<void()> body)
{
    {
        // Registered before the thread starts, so a stopAllAndWait at any later moment reaches
        // this installer.
        std::lock_guard<std::mutex> guard (liveLock());
        auto& live = liveInstallers();
        live.erase (std::remove_if (live.begin(), live.end(), [] (auto& w) { return w.expired(); }), live.end());
        live.push_back (weak_from_this());
    }

    // Counted before launch, so a stopAllAndWait racing with the start still waits for this
    // thread.
    ++runningThreads;
    juce::Thread::launch ([body = std::move (body)]
    {
        body();
        --runningThreads;
    });
}

bool Installer::stopAllAndWait (int timeoutMs)
{
    {
        std::lock_guard<std::mutex> guard (liveLock());

        // Only sets the flags; each thread notices at its next check of stop, such as in the slot
        // wait or the transfer's callbacks.
        for (auto& weak : liveInstallers())
            if (auto installer = weak.lock())
                installer->stop = true;
    }

    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // Polls every 10 ms because launched threads are not kept to join. Returns false if any thread
    // still runs after timeoutMs.
    while (runningThreads > 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);

    return runningThreads == 0;
}

Installer::Settings& Installer::settings()
{
    // One set of tunables shared by all installers and read at each use.
    static Settings values;
    return values;
}

std::shared_ptr<Installer> Installer::create()
{
    // Installers must be made here: the download methods lock weak_from_this to keep the object
    // alive while their thread runs.
    return std::make_shared<Installer>();
}

int Installer::runningDownloads()
{
    return numDownloads.load();
}

juce::String Installer::zipBaseOf (const juce::URL& url)
{
    // Last path segment without query and without its last extension: ".../Pad.zip" gives "Pad",
    // "a.b.zip" gives "a.b", and a segment with no dot is returned whole.
    auto address = url.toString (false);
    auto segment = address.fromLastOccurrenceOf ("/", false, false);
    return segment.containsChar ('.') ? segment.upToLastOccurrenceOf (".", false, true) : segment;
}

//==============================================================================
void Installer::downloadToFile (const juce::URL& url, std::vector<juce::String> files, juce::String subFolder,
                                juce::String name, TypeManager types, long long expectedSize)
{
    // A stop pressed from here on counts, also while the download still waits for a slot.
    stop = false;

    // The thread holds this pointer, so the installer outlives its owner's release until the
    // thread ends.
    auto self = weak_from_this().lock();
    jassert (self != nullptr); // made with Installer::create()

    launchThread ([self, url, files = std::move (files), subFolder, name, types, expectedSize]
    {
        globalLoggerLog ("downloadToFile enter " + name);

        // A stop while waiting reports stopped without claiming a folder; only a thread that got a
        // slot gives one back.
        if (self->waitForDownloadSlot())
        {
            self->downloadToFileInside (url, files, subFolder, name, types, expectedSize);
            --numDownloads;
        }
        else
        {
            printLine ("downloading stopped");
            self->complete (true, true, "stopped");
        }

        globalLoggerLog ("downloadToFile exit " + name);
    });
}

bool Installer::waitForDownloadSlot()
{
    for (;;)
    {
        if (stop)
            return false;

        int running = numDownloads.load();

        // Takes a slot only when the count is below the limit and unchanged since it was read. On
        // failure, including a spurious one, running holds the fresh count for the next round.
        if (running < settings().maxParallelDownloads
            && numDownloads.compare_exchange_weak (running, running + 1))
            return true;

        // Sleeps only when the slots are full; a lost race while slots are free retries at once.
        if (running >= settings().maxParallelDownloads)
            juce::Thread::sleep (settings().slotPollMs);
    }
}

void Installer::downloadToFileInside (const juce::URL& url, std::vector<juce::String> files, juce::String subFolder,
                                      juce::String name, TypeManager types, long long expectedSize)
{
    // The number stays held until release, so no other download empties this folder meanwhile.
    int number = DownloadFolders::claim (DownloadFolders::productCounter());
    auto folder = DownloadFolders::folder (number);
    auto archive = folder.getChildFile ("zel.zip");

    globalLoggerLog ("Marnfolder " + folder.getFullPathName() + "/");
    // Removes whatever an earlier run left under this number before the archive is written.
    DownloadFolders::prepare (number);

    // Retries and resumes inside; true only when the archive reached its full size.
    bool transferred = transferArchive (url, archive, expectedSize);

    // Stop is checked before the transfer's result: a stopped download deletes its folder and
    // reports stopped even if the transfer had finished.
    if (stop)
    {
        printLine ("downloading stopped");
        folder.deleteRecursively();
        DownloadFolders::release (number);
        complete (true, true, "stopped");
        return;
    }

    // A failed transfer leaves its folder and partial archive in place; the next claim of this
    // number empties it.
    if (! transferred)
    {
        globalLoggerLog ("download failed");
        DownloadFolders::release (number);
        complete (false, false, "Download failed");
        return;
    }

    printLine ("downloaded ok");

    juce::String message;
    // The base name from the URL locates the archive's top folder inside the download folder.
    auto installed = unpackAndPlace (archive, folder, files, subFolder, name, types, zipBaseOf (url), message);
    DownloadFolders::release (number);

    if (installed.failed())
    {
        globalLoggerLog ("install failed: " + installed.getErrorMessage());
        complete (false, false, installed.getErrorMessage());
        return;
    }

    // Success reaches the caller only after completionDelayMs, through DelayedCall rather than
    // from this thread.
    completeAfterDelay (settings().completionDelayMs, folder, message, globalLoggerLog);
}

//==============================================================================
bool Installer::transferArchive (const juce::URL& url, const juce::File& archive, long long expectedSize)
{
    // The archive's size: from the product record, else from the first reply that tells it.
    // Once known it does not change.
    juce::int64 total = expectedSize;

    // Captures total by reference, so a size learned during one attempt also scales the progress
    // of later ones.
    auto reportProgress = [this, &total] (juce::int64 written, juce::int64 replyTotal)
    {
        // A reply's total is adopted only while none is known: expectedSize 0 and a reply of
        // 5,000,000 bytes make 5,000,000 the total.
        if (total <= 0 && replyTotal > 0)
            total = replyTotal;

        // File size over total, clamped to 0..1. With no total known, nothing is reported.
        if (total > 0 && onProgress)
            onProgress (juce::jlimit (0.0, 1.0, (double) written / (double) total));
    };

    for (int attempt = 0; attempt < settings().maxAttempts; ++attempt)
    {
        if (stop)
            return false;

        // A non-empty archive from an earlier attempt is continued where it ends.
        juce::int64 resumeFrom = (archive.existsAsFile() && archive.getSize() > 0) ? archive.getSize() : 0;
        // A 3,000,000-byte archive is continued with Range "3000000-"; the transfer decides
        // whether the reply continues the file or rewrites it.
        auto result = ArchiveTransfer::run (url, archive, resumeFrom, settings().transfer, stop, reportProgress);

        switch (result.outcome)
        {
            // A stop or a failed write ends all attempts at once.
            case ArchiveTransfer::Outcome::stopped:
            case ArchiveTransfer::Outcome::writeFailed:
                return false;

            case ArchiveTransfer::Outcome::rangeRejected:
                // With the file gone, the next attempt starts at byte 0 without a Range header.
                archive.deleteFile(); // the server cannot continue it: start again
                continue;

            case ArchiveTransfer::Outcome::noConnection:
            case ArchiveTransfer::Outcome::errorStatus:
                // These attempts left the file as it was, so the next one resumes from the same
                // size.
                continue; // nothing was written

            case ArchiveTransfer::Outcome::interrupted:
                // A stall pauses for idlePauseMs before the next attempt. The size check still
                // runs first, so an interrupted transfer that got every byte counts as done.
                if (result.stalled)
                    juce::Thread::sleep (settings().idlePauseMs);
                break;

            case ArchiveTransfer::Outcome::complete:
                break;
        }

        if (total <= 0 && result.totalSize > 0)
            total = result.totalSize;

        // A known total must be matched exactly: 4,000,000 of 4,000,000 bytes passes, and
        // 3,999,000 tries again. Without a total, any non-empty file from a normally ended reply
        // passes.
        bool complete = total > 0 ? result.fileSize == total
                                  : (result.fileSize > 0 && result.outcome == ArchiveTransfer::Outcome::complete);

        if (complete)
            return true;
    }

    return false;
}

juce::Result Installer::unpackAndPlace (const juce::File& archive, const juce::File& folder, const std::vector<juce::String>& files,
                                       const juce::String& subFolder, const juce::String& name, const TypeManager& types,
                                       const juce::String& zipBase, juce::String& message)
{
    // Nothing is moved unless unpacking succeeded; a failed unpack's result is returned as it is.
    if (auto unpacked = unpackArchive (archive, folder); unpacked.failed())
        return unpacked;

    return placeFiles (files, subFolder, name, types, folder, zipBase, message);
}

juce::Result Installer::unpackArchive (const juce::File& archive, const juce::File& folder)
{
    // Unpacks with the system unzip into the download folder itself, beside the archive.
    auto exitCode = ProcessLauncher::run ({ "/usr/bin/unzip", "-o", "-qq", "-X", archive.getFullPathName(),
                                            "-d", folder.getFullPathName() });

    // A negative code means the process never ran.
    if (exitCode < 0)
        return juce::Result::fail ("Unpacking failed: /usr/bin/unzip could not be started");

    // unzip's exit code 1 reports warnings only; 2 and above mean the archive was not unpacked.
    if (exitCode >= 2)
        return juce::Result::fail ("Unpacking failed: unzip ended with code " + juce::String (exitCode));

    return juce::Result::ok();
}

juce::Result Installer::placeFiles (const std::vector<juce::String>& files, const juce::String& subFolder,
                                    const juce::String& name, const TypeManager& types, const juce::File& folder,
                                    const juce::String& zipBase, juce::String& message)
{
    // Sources are spelled under the download folder, e.g. "<folder>/Pad/Pad.vst3".
    const auto temporary = folder.getFullPathName() + "/";
    // Moves and chmods are collected first and sent to the helper in one batch at the end.
    std::vector<HelperBridge::FileCommand> commands;

    // A refusal is logged and kept in message but does not fail the install; a later refusal
    // overwrites an earlier one.
    auto refuse = [&] (const juce::String& entry)
    {
        message = "downloadtofile unallowed path <" + subFolder + "> <" + entry + ">";
        globalLoggerLog (message);
    };

    auto move = [&] (const juce::String& rule, const juce::String& source, const juce::String& destination)
    {
        printLine ("HelperBridge moveFile! <" + source + "> -> <" + destination + ">");
        commands.push_back ({ PrivToolProtocol::moveFile, source, destination });
        globalLoggerLog (rule + ".MOVEFILE: <" + source + "> --> <" + destination + ">");
    };

    for (const auto& entry : files)
    {
        // With a subFolder, every entry is moved from the unpacked top level into that folder of
        // the data folder ("a/b.wav" goes to "<data>/Sub/a/b.wav"), and no other rule applies.
        if (subFolder.isNotEmpty())
        {
            if (! isSafeName (subFolder) || ! isSafeEntry (entry))
                refuse (entry);
            else
                move ("1", temporary + entry, makerDataFolder + "/" + subFolder + "/" + entry);

            continue;
        }

        // Without a subFolder, entries are absolute target paths; any ".." segment is refused
        // before the prefix checks.
        if (hasParentSegment (entry))
        {
            refuse (entry);
            continue;
        }

        if (entry.startsWith (audioPlugInsFolder))
        {
            int format = -1;

            // The format comes from the bundle's extension and is used only while active; an
            // inactive or unknown format is skipped without a refusal.
            if (entry.endsWithIgnoreCase (".component") && types.active[toIndex (PlugInTarget::au)])
                format = toIndex (PlugInTarget::au);
            else if (entry.endsWithIgnoreCase (".vst") && types.active[toIndex (PlugInTarget::vst)])
                format = toIndex (PlugInTarget::vst);
            else if (entry.endsWithIgnoreCase (".vst3") && types.active[toIndex (PlugInTarget::vst3)])
                format = toIndex (PlugInTarget::vst3);

            // Taken from the archive's top folder by its last segment and placed in the format's
            // folder, whatever folder the entry named.
            if (format >= 0)
                move ("2", temporary + zipBase + "/" + lastSegment (entry), types.paths[format] + "/" + lastSegment (entry));
        }
        else if (entry.startsWith (aaxPlugInsFolder) && entry.endsWithIgnoreCase (".aaxplugin"))
        {
            const int aax = toIndex (PlugInTarget::aax);

            // An inactive AAX format skips the entry without a refusal.
            if (! types.active[aax])
                continue;

            auto executableName = name.replace (" ", "");

            // The name becomes the last segment of the path the helper makes executable.
            if (! isSafeName (executableName))
            {
                refuse (entry);
                continue;
            }

            auto bundle = lastSegment (entry);
            move ("3", temporary + zipBase + "/" + bundle, types.paths[aax] + "/" + bundle);

            // Inside the bundle just placed (its name can differ from the title's, as "Dr0vel"
            // does from "Drovel"); the executable bears the title's name.
            auto executable = types.paths[aax] + "/" + bundle + "/Contents/MacOS/" + executableName;
            globalLoggerLog ("trying to chmod " + executable);
            printLine ("HelperBridge chmodFile! <" + executable + ">");
            // Queued after the move, so the helper applies it to the bundle just placed; it
            // carries no destination.
            commands.push_back ({ PrivToolProtocol::chmodFile, executable, {} });
        }
        else if (entry.startsWith (makerDataFolder + "/"))
        {
            // The path keeps its folders after the first: "<data>/Pad/Samples/a.wav" is taken from
            // "<zip base>/Samples/a.wav". "<data>/Pad" alone moves the whole top folder.
            auto remainder = entry.substring (makerDataFolder.length() + 1);
            auto relative = remainder.containsChar ('/') ? remainder.fromFirstOccurrenceOf ("/", false, false) : juce::String();
            move ("4", temporary + zipBase + "/" + relative, entry);
        }
        else
        {
            refuse (entry);
        }
    }

    // Nothing to move counts as installed, even when every entry was refused.
    if (commands.empty())
        return juce::Result::ok();

    if (theHelper == nullptr)
        return juce::Result::fail ("Could not place the files: the helper tool is not available");

    // Sent in order without waiting between them, then every reply awaited: the product counts
    // as installed only when the helper tool carried out every move.
    auto bound = settings().helperReplyTimeoutMs * (1 + (int) commands.size() / 1000);
    // The wait grows with the batch: 999 commands wait one helperReplyTimeoutMs, and 1,000 to
    // 1,999 wait two.
    auto placed = theHelper->fileCommandsAwaited (commands, bound);

    if (placed.failed())
        return juce::Result::fail ("Could not place the files: " + placed.getErrorMessage());

    return placed;
}

//==============================================================================
void Installer::complete (bool ok, bool stopped, const juce::String& message)
{
    // Completions from different threads run one at a time and never overlap clearCompletion, so
    // no callback is called after it is cleared.
    std::lock_guard<std::mutex> guard (completionLock);

    if (onDownloadAndInstallCompletion)
        onDownloadAndInstallCompletion (ok, stopped, message);
}

void Installer::clearCompletion()
{
    std::lock_guard<std::mutex> guard (completionLock);
    onDownloadAndInstallCompletion = nullptr;
}

void Installer::completeAfterDelay (int delayMs, const juce::File& folder, const juce::String& message,
                                    void (*log) (const juce::String&))
{
    // Requires an installer made with create; the delayed call keeps it alive until the completion
    // runs.
    auto self = shared_from_this();

    DelayedCall::after (delayMs, [self, folder, message, log]
    {
        log ("marnFolderFile.getFullPathName().startsWith  " + folder.getFullPathName());
        self->complete (true, false, message);
    });
}

//==============================================================================
void Installer::downloadExec (const juce::URL& url)
{
    // Clears an earlier stop, so only a stop pressed from now on counts.
    stop = false;
    auto self = weak_from_this().lock();
    jassert (self != nullptr); // made with Installer::create()

    launchThread ([self, url] { self->downloadExecInside (url); });
}

void Installer::downloadExecInside (const juce::URL& url)
{
    // The self-update has its own counter; claim passes over any number a product download holds.
    int number = DownloadFolders::claim (DownloadFolders::selfUpdateCounter());
    auto folder = DownloadFolders::folder (number);
    selfUpdateLoggerLog ("Marnfolder " + folder.getFullPathName() + "/");
    DownloadFolders::prepare (number);

    // No expected size is given: transferArchive learns it from the reply, or else accepts any
    // non-empty reply that ended normally.
    auto zip = folder.getChildFile ("app.zip");
    // Every failure logs, releases the number and reports not ok and not stopped; the folder stays
    // until this number is claimed again.
    auto fail = [this, number] (const juce::String& logLine, const juce::String& message)
    {
        selfUpdateLoggerLog (logLine);
        DownloadFolders::release (number);
        complete (false, false, message);
    };

    // An error page or a broken transfer never counts as the new application.
    if (! transferArchive (url, zip, 0))
        return fail ("download failed", "download exec: taskProgress hadError");

    selfUpdateLoggerLog ("exec downloaded ok");

    // A failed unpack returns here, before anything is moved, so the running application stays.
    if (auto unpacked = unpackApplication (zip, folder); unpacked.failed())
    {
        selfUpdateLoggerLog ("unzip failed. Src=<" + zip.getFullPathName() + ">, Dest=<" + folder.getFullPathName() + "/>");
        return fail ("unzip fail msg = " + unpacked.getErrorMessage(), "download exec: unzip failed" + unpacked.getErrorMessage());
    }

    // Only the unpacked bundle is moved over the running application's bundle.
    if (auto replaced = replaceApplication (folder.getChildFile ("Marnholt Helper.app")); replaced.failed())
        return fail ("update not put in place: " + replaced.getErrorMessage(), "download exec: " + replaced.getErrorMessage());

    DownloadFolders::release (number);
    // Success reaches the caller only after relaunchDelayMs, with an empty message.
    completeAfterDelay (settings().relaunchDelayMs, folder, {}, selfUpdateLoggerLog);
}

juce::Result Installer::unpackApplication (const juce::File& archive, const juce::File& folder)
{
    // Entries never write through a link or outside the folder (uncompressTo does not follow
    // links).
    if (auto unpacked = juce::ZipFile (archive).uncompressTo (folder); unpacked.failed())
        return unpacked;

    // An archive that is no zip, or holds no application, must not replace the running one.
    auto executable = folder.getChildFile ("Marnholt Helper.app/Contents/MacOS/Marnholt Helper");

    // An archive that unpacked but lacks the executable fails as well, so it never replaces the
    // running application.
    if (! executable.existsAsFile())
        return juce::Result::fail (": the archive holds no Marnholt Helper.app with its executable");

    return juce::Result::ok();
}

juce::Result Installer::replaceApplication (const juce::File& newBundle)
{
    auto source = newBundle.getFullPathName();
    // The target is the bundle this process runs from.
    auto destination = AppBundle::bundle().getFullPathName();
    selfUpdateLoggerLog ("srcAppPath = " + source);
    selfUpdateLoggerLog ("realExecPath = " + destination);
    printLine ("HelperBridge moveFile! <" + source + "> -> <" + destination + ">");

    if (theHelper == nullptr)
        return juce::Result::fail ("the helper tool is not available");

    // The relaunch must start only once the new application is really in place.
    if (auto moved = theHelper->moveFileAwaited (source, destination, settings().helperReplyTimeoutMs); moved.failed())
        return juce::Result::fail ("the new application could not be put in place: " + moved.getErrorMessage());

    // Sent only after the move was confirmed, so the chmod meets the newly placed bundle.
    auto executable = AppBundle::executable().getFullPathName();
    selfUpdateLoggerLog ("trying to chmod " + executable);
    printLine ("HelperBridge chmodFile! <" + executable + ">");

    // Awaited too, so the success reported afterwards means both steps were carried out.
    if (auto chmod = theHelper->chmodFileAwaited (executable, settings().helperReplyTimeoutMs); chmod.failed())
        return juce::Result::fail ("the new application could not be made executable: " + chmod.getErrorMessage());

    return juce::Result::ok();
}

//==============================================================================
namespace
{
// Manuals downloading right now, by target file: a second click on one is ignored.
std::mutex& manualsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<juce::String>& manualsDownloading()
{
    // Keyed by full path, so two clicks on the same manual match.
    static std::set<juce::String> targets;
    return targets;
}
}

bool Installer::downloadManual (const juce::URL& url, juce::String fileName)
{
    // The name comes from a product title: it must stay one entry of the Documents folder.
    if (! isSafeName (fileName) || fileName.isEmpty())
    {
        globalLoggerLog ("download manual: refused the file name <" + fileName + ">");
        return false;
    }

    // The manual goes straight into the Documents folder under the given name.
    auto target = UserFolders::documents().getChildFile (fileName);

    {
        std::lock_guard<std::mutex> lock (manualsMutex());

        // A second request for a target already downloading returns false without starting
        // anything.
        if (! manualsDownloading().insert (target.getFullPathName()).second)
        {
            globalLoggerLog ("download manual: " + fileName + " is already downloading");
            return false;
        }
    }

    // The manual counts among the product downloads, though it uses no folder of its own.
    DownloadFolders::skip (DownloadFolders::productCounter());
    // Cleared only after the checks pass, so a refused request leaves an earlier stop in place.
    stop = false;

    auto self = weak_from_this().lock();
    jassert (self != nullptr); // made with Installer::create()

    // The target leaves the set once the inner download returns, whatever its outcome.
    launchThread ([self, url, target]
    {
        self->downloadManualInside (url, target);

        std::lock_guard<std::mutex> lock (manualsMutex());
        manualsDownloading().erase (target.getFullPathName());
    });

    return true;
}

void Installer::downloadManualInside (const juce::URL& url, const juce::File& target)
{
    // Downloaded beside the target and put in its place only when complete: a failed download
    // never destroys a good manual.
    auto partial = target.getSiblingFile (target.getFileName() + ".download");

    // One fresh transfer with default options and no progress reports; a manual gets no retry and
    // no resume.
    auto result = ArchiveTransfer::run (url, partial, 0, {}, stop, {});

    // The move is tried only after a complete transfer. An error reply, a stop or a failed move
    // all delete the partial file, keep the old manual and report failure.
    if (result.outcome != ArchiveTransfer::Outcome::complete || ! partial.moveFileTo (target))
    {
        partial.deleteFile();
        globalLoggerLog ("download manual failed");
        complete (false, false, "download manual failed");
        return;
    }

    printLine ("downloaded manual ok");
    complete (true, false, {});
}
