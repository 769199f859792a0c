#pragma once

#include "platform/Authorization.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class XpcConnection;

// Client of the privileged helper tool, through which every change to the system-wide
// folders and every reading of an installed bundle's version goes.
//
// Every member may be called from any thread. Sends are serialised on the calling thread (no
// hop to the message thread, which may no longer run during a quit or relaunch), so each
// caller's commands reach the tool in the order it sent them, and the tool carries them out
// in that order. Replies arrive on the connection's own thread.
class HelperBridge
{
public:
    HelperBridge();
    virtual ~HelperBridge();

    // Makes sure the tool of exactly wantedVersion is installed; true when it is in place.
    bool install (const juce::String& wantedVersion);

    // The running tool's version; "" when there is no answer within the query time-out.
    juce::String getVersion();

    // Blesses the tool shipped in the application bundle.
    bool installHelper();

    // Makes the connection when there is none (or the last one was invalidated).
    void connectToHelperTool();

    // Connects, then runs commandBlock with an empty connectError, under the send lock.
    void connectAndExecuteCommandBlock (const std::function<void (const juce::String& connectError)>& commandBlock);

    // Send the command and return at once; the outcome is only logged.
    void deleteFile (const juce::String& path);
    void moveFile (const juce::String& source, const juce::String& toPath);
    void chmodFile (const juce::String& path);

    // The same commands for callers that must know how they ended, waiting at most timeoutMs
    // for the reply. A failure names the path and the tool's reason.
    juce::Result deleteFileAwaited (const juce::String& path, int timeoutMs = 10000);
    juce::Result moveFileAwaited (const juce::String& source, const juce::String& toPath, int timeoutMs = 10000);
    juce::Result chmodFileAwaited (const juce::String& path, int timeoutMs = 10000);

    // Sends a delete for each path in order, then waits (timeoutMs in all) until every one
    // has been answered.
    juce::Result deleteFilesAwaited (const juce::StringArray& paths, int timeoutMs = 10000);

    // One file command of a batch: its selector (PrivToolProtocol) and paths.
    struct FileCommand
    {
        juce::String selector;
        juce::String path;
        juce::String toPath;   // moves only
    };

    // Sends the commands in order without waiting between them (the tool carries them out in
    // that order), then waits (timeoutMs in all) until every one has been answered. The
    // failure names every command that failed.
    juce::Result fileCommandsAwaited (const std::vector<FileCommand>& commands, int timeoutMs = 10000);

    // The version the tool read from that property list; "" when there is none or no answer
    // within the query time-out.
    juce::String getVersionFromPlist (const juce::String& plistPath);

    // The 32-byte external form of the authorization made by install(); empty before.
    juce::MemoryBlock authorization() const;
    void setAuthorization (const juce::MemoryBlock& externalForm);

    std::shared_ptr<XpcConnection> helperToolConnection() const;
    void setHelperToolConnection (std::shared_ptr<XpcConnection> connection);

    // How long the version queries wait for the tool (10000 ms unless changed).
    void setQueryTimeout (int milliseconds) { queryTimeoutMs = milliseconds; }

    JUCE_DECLARE_NON_COPYABLE (HelperBridge)

private:
    struct Link;
    struct Outcome;

    std::shared_ptr<Outcome> sendFileCommand (const juce::String& selector, const juce::String& path, const juce::String& toPath);
    static juce::Result awaitFileCommand (const juce::String& selector, const juce::String& path, const juce::String& toPath,
                                          const std::shared_ptr<Outcome>& outcome, int timeoutMs);
    juce::Result runFileCommand (const juce::String& selector, const juce::String& path, const juce::String& toPath, int timeoutMs);
    std::shared_ptr<Outcome> sendVersionQuery (const juce::String& name, const juce::String& selector, const juce::String& path);
    juce::String awaitVersion (const juce::String& name, const std::shared_ptr<Outcome>& outcome) const;
    juce::DynamicObject::Ptr makeMessage (const juce::String& selector, const juce::String& path) const;
    void send (juce::DynamicObject::Ptr message, std::function<void (const juce::var&)> onReply,
               std::function<void (const juce::String&)> onError);

    std::shared_ptr<Link> link;   // shared with the connection's invalidation handler
    std::mutex sendLock;
    AuthorizationRef authRef = nullptr;
    std::atomic<int> queryTimeoutMs { 10000 };
};

// The single helper-tool client of the process.
extern HelperBridge* theHelper;

// The version recorded in a bundle's Info.plist, read through the helper tool; "" when the
// tool has none. plistPath is a bundle's path followed by "/Contents/Info.plist".
juce::String getVersionFromPlist (juce::String& plistPath);
