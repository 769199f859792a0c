#pragma once

#include "install/ArchiveTransfer.h"
#include "install/TypeManager.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Puts one product (or the application itself, or a manual) on this computer and removes
// products again. Reports the fraction downloaded and, once, the outcome as the triple
// (ok, stopped, message).
//
// An Installer is shared: its user keeps one reference and every download thread keeps
// another until it has returned, so the object outlives the thread that works in it.
class Installer : public std::enable_shared_from_this<Installer>
{
public:
    // The delays and limits of the install road, kept in one place; tests may shorten them.
    struct Settings
    {
        int maxAttempts = 12;
        int maxParallelDownloads = 4;
        int idlePauseMs = 5000;
        int slotPollMs = 1000;
        int completionDelayMs = 2000;
        int refreshDelayMs = 1000;
        int relaunchDelayMs = 3000;
        int helperReplyTimeoutMs = 10000;
        ArchiveTransfer::Options transfer;   // timeouts and receive buffer of each transfer
    };

    static Settings& settings();

    static std::shared_ptr<Installer> create();

    Installer() = default;

    // Request to end the running download; set by the message thread, read by the download.
    std::atomic<bool> stop { false };

    std::function<void (double fraction)> onProgress;
    std::function<void (bool ok, bool stopped, juce::String message)> onDownloadAndInstallCompletion;

    // Forgets the completion: once this returns it is not called again, and a call already
    // under way on another thread has finished. For a receiver that goes.
    void clearCompletion();

    // Downloads a product's archive, unpacks it and places its files, on a thread of its own;
    // returns at once. subFolder is the parent's title for an expansion and empty for a
    // plug-in; expectedSize 0 or less means unknown.
    void downloadToFile (const juce::URL& url, std::vector<juce::String> files, juce::String subFolder,
                         juce::String name, TypeManager types, long long expectedSize);

    // The download, unpacking and placement themselves, on the download thread.
    void downloadToFileInside (const juce::URL& url, std::vector<juce::String> files, juce::String subFolder,
                               juce::String name, TypeManager types, long long expectedSize);

    // Removes a plug-in: its folders in the maker's shared data folder and its bundle in each
    // of the four format folders, through the helper tool. name is the product's title.
    static void unInstall (juce::String name, TypeManager typeManager);

    // Removes an expansion: the listed files (paths relative to the folder named after its
    // parent plug-in's title, name), then the sub-folders left empty.
    static void unInstallExtension (juce::String name, std::vector<juce::String> files);

    // The transfer step alone: downloads the archive at url into file, resuming and retrying;
    // true when it is complete. Honours stop. Used by the product download.
    bool transferArchive (const juce::URL& url, const juce::File& archive, long long expectedSize);

    // The application's own update: downloads "app.zip", unpacks it and has the helper tool put
    // the new "Marnholt Helper.app" in place of the running bundle and make its executable
    // executable; then, 3000 ms later, the completion. On a thread of its own.
    void downloadExec (const juce::URL& url);

    // Downloads a manual into the Documents folder as fileName (a bare file name) on a thread
    // of its own. False, with nothing started, for a name that would leave the folder or a
    // manual that is already downloading.
    bool downloadManual (const juce::URL& url, juce::String fileName);

    // The steps after the transfer: unpacks the archive into folder with /usr/bin/unzip and
    // places the listed files through the helper tool (awaited). message receives the last
    // refused entry's text.
    juce::Result unpackAndPlace (const juce::File& archive, const juce::File& folder, const std::vector<juce::String>& files,
                                 const juce::String& subFolder, const juce::String& name, const TypeManager& types,
                                 const juce::String& zipBase, juce::String& message);

    // Stops every download, self-update and manual download under way and waits (at most
    // timeoutMs) until their threads have ended. For the end of a run.
    static bool stopAllAndWait (int timeoutMs);

    // The number of product downloads inside downloadToFileInside right now.
    static int runningDownloads();

    // The last path segment of the address (without its query) up to its last ".".
    static juce::String zipBaseOf (const juce::URL& url);

    JUCE_DECLARE_NON_COPYABLE (Installer)

private:
    std::mutex completionLock;

    void launchThread (std::function<void()> body);

    bool waitForDownloadSlot();
    juce::Result unpackArchive (const juce::File& archive, const juce::File& folder);
    juce::Result unpackApplication (const juce::File& archive, const juce::File& folder);
    juce::Result replaceApplication (const juce::File& newBundle);
    void downloadExecInside (const juce::URL& url);
    void downloadManualInside (const juce::URL& url, const juce::File& target);
    juce::Result placeFiles (const std::vector<juce::String>& files, const juce::String& subFolder,
                             const juce::String& name, const TypeManager& types, const juce::File& folder,
                             const juce::String& zipBase, juce::String& message);
    void complete (bool ok, bool stopped, const juce::String& message);
    void completeAfterDelay (int delayMs, const juce::File& folder, const juce::String& message,
                             void (*log) (const juce::String&));
};
