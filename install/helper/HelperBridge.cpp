/*
 * Talks to the privileged helper tool over an XPC connection. install creates an authorization,
 * registers the rights, and blesses the tool when it is missing or reports a different version.
 * The authorization's external form and the current connection live together in a shared Link
 * under one mutex. Each command goes through connectAndExecuteCommandBlock, which reuses a live
 * connection or opens a new one. Its reply or error later fills an Outcome that callers wait on
 * with a timeout. File commands carry the external form stored by install; before install has run,
 * that block is empty.
 */
#include "install/helper/HelperBridge.h"

#include "install/helper/Common.h"
#include "install/helper/PrivToolProtocol.h"
#include "platform/NSLog.h"
#include "platform/ServiceManagement.h"
#include "platform/SystemRoot.h"
#include "platform/XpcConnection.h"

#include <utility>

// The process-wide bridge; the free getVersionFromPlist reads it and returns "" while it is null.
HelperBridge* theHelper = nullptr;

// Held by shared_ptr so that the invalidation handler can keep only a weak_ptr: after the bridge
// is destroyed the handler finds nothing and does nothing.
struct HelperBridge::Link
{
    // Guards both fields below; the invalidation handler, which runs on the connection's side,
    // takes it too.
    mutable std::mutex lock;
    juce::MemoryBlock authorization;
    std::shared_ptr<XpcConnection> connection;
};

// The end of one command: the reply's error text (empty on success) and its version text.
struct HelperBridge::Outcome
{
    // Both fields are written under the lock before the signal, so a waiter that wakes sees the
    // final values.
    void finish (const juce::String& errorText, const juce::var& versionValue = {})
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            error = errorText;
            version = versionValue;
        }

        done.signal();
    }

    bool wait (int timeoutMs) { return done.wait (timeoutMs); }

    juce::String errorText() const   { std::lock_guard<std::mutex> guard (lock); return error; }
    // A void or non-string version, as after an error or a missing reply field, reads as "".
    juce::String versionText() const { std::lock_guard<std::mutex> guard (lock); return version.isString() ? version.toString() : juce::String(); }

private:
    mutable std::mutex lock;
    // A manual-reset event: once signalled it stays signalled, so a wait after finish returns at
    // once, and so does a repeated wait.
    juce::WaitableEvent done { true };
    juce::String error;
    juce::var version;
};

namespace
{
// "deleteFile" of "deleteFile:authData:withReply:": the name the log lines use.
juce::String commandName (const juce::String& selector)
{
    return selector.upToFirstOccurrenceOf (":", false, false);
}

juce::String textOrNull (const juce::var& value)
{
    // Logs "(null)" when the reply carries no string version.
    return value.isString() ? value.toString() : juce::String ("(null)");
}
}

HelperBridge::HelperBridge() : link (std::make_shared<Link>()) {}

HelperBridge::~HelperBridge()
{
    std::shared_ptr<XpcConnection> connection;

    {
        std::lock_guard<std::mutex> guard (link->lock);
        // The connection is taken out under the lock but invalidated after it, because its
        // invalidation handler takes the same lock.
        connection.swap (link->connection);
    }

    if (connection != nullptr)
        connection->invalidate();
}

//==============================================================================
bool HelperBridge::install (const juce::String& wantedVersion)
{
    NSLog ("HelperBridge install enter");

    // authRef is a member; installHelper and setupAuthorizationRights both use it afterwards.
    auto status = AuthorizationCreate (&authRef);
    NSLog ("HelperBridge AuthorizationCreate err1 = " + juce::String (status));

    AuthorizationExternalForm externalForm;

    // The external form is made only when creation succeeded; a failure of either step ends
    // install with false.
    if (status == errAuthorizationSuccess)
        status = AuthorizationMakeExternalForm (authRef, &externalForm);

    if (status != errAuthorizationSuccess)
    {
        NSLog ("HelperBridge AuthorizationCreate err2 = " + juce::String (status));
        NSLog ("HelperBridge install exit with false");
        return false;
    }

    // The external form's raw bytes are stored; makeMessage hex-encodes them into every command
    // that carries authorization.
    setAuthorization (juce::MemoryBlock (externalForm.bytes, sizeof (externalForm.bytes)));
    NSLog ("HelperBridge AuthorizationCreate err2 = 0");

    // Even with a success status, a null reference stops the install.
    if (authRef == nullptr)
    {
        NSLog ("HelperBridge install exit with false");
        return false;
    }

    NSLog ("HelperBridge errAuthorizationSuccess");
    // Rights are registered before any command can be sent to the tool.
    Common::setupAuthorizationRights (authRef);

    auto installedTool = Launchd::installedToolPath (PrivToolProtocol::label);

    // An installed tool is kept only when its reported version equals wantedVersion exactly. A
    // query that times out returns "", so wanted "1.2" against "" counts as a mismatch and the
    // tool is deleted and blessed again.
    if (SystemRoot::exists (installedTool))
    {
        NSLog ("PrivTool exists, now check version");
        auto running = getVersion();
        NSLog ("PrivTool running version <" + running + ">");
        NSLog ("PrivTool wanted version is <" + wantedVersion + ">");

        if (wantedVersion == running)
            return true;

        SystemRoot::map (installedTool).deleteFile();
    }
    else
    {
        NSLog ("PrivilegedHelperTools does not exist, trying to prompt user then install");
    }

    // Both the missing-tool path and the outdated-tool path end here.
    auto ok = installHelper();
    NSLog ("HelperBridge installHelper res = " + juce::String (ok ? 1 : 0));
    return ok;
}

bool HelperBridge::installHelper()
{
    juce::String error;

    // The blessing uses the authorization created in install; on failure error holds the system's
    // text.
    if (! SMJobBless (kSMDomainSystemLaunchd, PrivToolProtocol::label, authRef, &error))
    {
        NSLog ("installHelper error! " + error);
        return false;
    }

    NSLog ("installHelper success!");

    // The job was replaced and its old tool is ending: a connection to it is of no more use.
    if (auto connection = helperToolConnection())
        connection->invalidate();

    return true;
}

//==============================================================================
void HelperBridge::connectToHelperTool()
{
    // A replaced connection ends after the lock: its end waits for its reader thread, which
    // may be in the invalidation handler below, waiting for this very lock.
    std::shared_ptr<XpcConnection> replaced;
    // replaced is declared before the guard, so it is destroyed after the guard releases the lock,
    // which is the order the comment above needs.
    std::lock_guard<std::mutex> guard (link->lock);

    // A live connection is reused; only a missing or invalidated one is replaced.
    if (link->connection != nullptr && ! link->connection->isInvalidated())
        return;

    auto connection = std::make_shared<XpcConnection> (PrivToolProtocol::label);
    std::weak_ptr<Link> weakLink = link;
    // The raw pointer is only compared, never dereferenced. A late invalidation of an older
    // connection therefore leaves a newer one in place.
    auto* identity = connection.get();

    connection->setInvalidationHandler ([weakLink, identity]
    {
        NSLog ("connection invalidated");

        if (auto alive = weakLink.lock())
        {
            // Declared before innerGuard for the same reason: the connection is dropped only after
            // the lock is released.
            std::shared_ptr<XpcConnection> released;   // let go of after the lock
            std::lock_guard<std::mutex> innerGuard (alive->lock);

            if (alive->connection.get() == identity)
                released.swap (alive->connection);
        }
    });

    // The old connection moves into replaced, and the new one is stored, in one step under the
    // lock.
    replaced = std::exchange (link->connection, std::move (connection));
}

void HelperBridge::connectAndExecuteCommandBlock (const std::function<void (const juce::String&)>& commandBlock)
{
    // sendLock serialises connecting and sending. commandBlock runs synchronously before this
    // returns, which is why the callers' [&] captures stay valid.
    std::lock_guard<std::mutex> guard (sendLock);
    connectToHelperTool();
    commandBlock ({});
}

juce::DynamicObject::Ptr HelperBridge::makeMessage (const juce::String& selector, const juce::String& path) const
{
    // A copy taken under link->lock, so a concurrent setAuthorization cannot tear it.
    auto externalForm = authorization();
    juce::DynamicObject::Ptr message (new juce::DynamicObject());
    message->setProperty (PrivToolProtocol::selectorKey, selector);
    message->setProperty (PrivToolProtocol::pathKey, path);
    // Hex with no separators: the bytes 0x0a 0xff become "0aff".
    message->setProperty (PrivToolProtocol::authDataKey,
                          juce::String::toHexString (externalForm.getData(), (int) externalForm.getSize(), 0));
    return message;
}

void HelperBridge::send (juce::DynamicObject::Ptr message, std::function<void (const juce::var&)> onReply,
                         std::function<void (const juce::String&)> onError)
{
    // The connection is copied out under the lock. Without one, onError runs at once and the
    // caller's Outcome finishes immediately.
    auto connection = helperToolConnection();

    if (connection == nullptr)
    {
        onError ("no connection to the helper tool");
        return;
    }

    // The reply or error callback arrives later and finishes the Outcome; this call does not wait.
    connection->sendMessage (message, std::move (onReply), std::move (onError));
}

//==============================================================================
std::shared_ptr<HelperBridge::Outcome> HelperBridge::sendFileCommand (const juce::String& selector, const juce::String& path,
                                                                      const juce::String& toPath)
{
    auto name = commandName (selector);
    // A move is logged as "moveFile <source> -> <target>".
    NSLog (name + " " + path + (selector == PrivToolProtocol::moveFile ? " -> " + toPath : juce::String()));
    // Shared with both reply callbacks, so the Outcome outlives a caller that has stopped waiting,
    // and a late reply still has somewhere to land.
    auto outcome = std::make_shared<Outcome>();

    connectAndExecuteCommandBlock ([&] (const juce::String& connectError)
    {
        printLine (name + " connectAndExecuteCommandBlock " + juce::String (connectError.isEmpty() ? 1 : 0));

        if (connectError.isNotEmpty())
        {
            NSLog ("    " + name + " connectError " + connectError);
            outcome->finish (connectError);
            return;
        }

        auto message = makeMessage (selector, path);

        if (selector == PrivToolProtocol::moveFile)
            message->setProperty (PrivToolProtocol::toPathKey, toPath);

        send (message,
              [name, outcome] (const juce::var& reply)
              {
                  // A void error field means success; any other value becomes the failure text.
                  auto error = reply[PrivToolProtocol::errorKey];

                  if (error.isVoid())
                      NSLog ("    " + name + " reply OK!");
                  else
                      NSLog ("    " + name + " withReply " + error.toString());

                  outcome->finish (error.isVoid() ? juce::String() : error.toString());
              },
              [name, outcome] (const juce::String& error)
              {
                  NSLog ("    " + name + " proxyError " + error);
                  outcome->finish (error);
              });
    });

    return outcome;
}

juce::Result HelperBridge::awaitFileCommand (const juce::String& selector, const juce::String& path, const juce::String& toPath,
                                             const std::shared_ptr<Outcome>& outcome, int timeoutMs)
{
    // The failure text names the command and its paths, e.g. "moveFile </a> -> </b>: …".
    auto what = commandName (selector) + " <" + path + ">" + (selector == PrivToolProtocol::moveFile ? " -> <" + toPath + ">" : juce::String());

    // After a timeout the Outcome may still be finished later; that is harmless because the
    // callbacks hold their own reference.
    if (! outcome->wait (timeoutMs))
        return juce::Result::fail (what + ": no reply from the helper tool within " + juce::String (timeoutMs) + " ms");

    auto error = outcome->errorText();
    return error.isEmpty() ? juce::Result::ok() : juce::Result::fail (what + ": " + error);
}

void HelperBridge::deleteFile (const juce::String& path)
{
    // Fire and forget: the Outcome is dropped here and lives on only in the reply callbacks.
    sendFileCommand (PrivToolProtocol::deleteFile, path, {});
}

void HelperBridge::moveFile (const juce::String& source, const juce::String& toPath)
{
    sendFileCommand (PrivToolProtocol::moveFile, source, toPath);
}

void HelperBridge::chmodFile (const juce::String& path)
{
    sendFileCommand (PrivToolProtocol::chmodFile, path, {});
}

juce::Result HelperBridge::runFileCommand (const juce::String& selector, const juce::String& path, const juce::String& toPath,
                                           int timeoutMs)
{
    // The command is sent first and then awaited on the same thread; the send itself returns
    // before the reply arrives.
    return awaitFileCommand (selector, path, toPath, sendFileCommand (selector, path, toPath), timeoutMs);
}

juce::Result HelperBridge::deleteFileAwaited (const juce::String& path, int timeoutMs)
{
    return runFileCommand (PrivToolProtocol::deleteFile, path, {}, timeoutMs);
}

juce::Result HelperBridge::moveFileAwaited (const juce::String& source, const juce::String& toPath, int timeoutMs)
{
    return runFileCommand (PrivToolProtocol::moveFile, source, toPath, timeoutMs);
}

juce::Result HelperBridge::chmodFileAwaited (const juce::String& path, int timeoutMs)
{
    return runFileCommand (PrivToolProtocol::chmodFile, path, {}, timeoutMs);
}

juce::Result HelperBridge::deleteFilesAwaited (const juce::StringArray& paths, int timeoutMs)
{
    std::vector<FileCommand> commands;

    // One delete per path, all sent before any wait, so the tool can answer them in any order.
    for (auto& path : paths)
        commands.push_back ({ PrivToolProtocol::deleteFile, path, {} });

    return fileCommandsAwaited (commands, timeoutMs);
}

juce::Result HelperBridge::fileCommandsAwaited (const std::vector<FileCommand>& commands, int timeoutMs)
{
    std::vector<std::shared_ptr<Outcome>> outcomes;

    for (auto& command : commands)
        outcomes.push_back (sendFileCommand (command.selector, command.path, command.toPath));

    // One bound for them all: each wait gets what is left of it.
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    juce::StringArray failures;

    for (size_t i = 0; i < outcomes.size(); ++i)
    {
        // The remaining time is clamped at 0. With timeoutMs 10000 and a first wait of 7000 ms,
        // the second gets at most 3000. Once the deadline has passed, each further wait only
        // checks whether its reply already arrived.
        auto left = (int) (deadline - juce::jmin (deadline, juce::Time::getMillisecondCounter()));
        auto& command = commands[i];
        auto result = awaitFileCommand (command.selector, command.path, command.toPath, outcomes[i], left);

        // Every failure is collected; one failed command does not stop the waits on the rest.
        if (result.failed())
            failures.add (result.getErrorMessage());
    }

    // Failures are joined with "; " into one message, e.g. "deleteFile <a>: …; deleteFile <b>: …".
    return failures.isEmpty() ? juce::Result::ok() : juce::Result::fail (failures.joinIntoString ("; "));
}

//==============================================================================
std::shared_ptr<HelperBridge::Outcome> HelperBridge::sendVersionQuery (const juce::String& name, const juce::String& selector,
                                                                       const juce::String& path)
{
    auto outcome = std::make_shared<Outcome>();
    // The two queries differ in their message contents and in their log labels.
    bool fromPlist = selector == PrivToolProtocol::getVersionFromPlist;

    connectAndExecuteCommandBlock ([&] (const juce::String& connectError)
    {
        if (fromPlist)
            printLine (name + " connectAndExecuteCommandBlock " + juce::String (connectError.isEmpty() ? 1 : 0));

        if (connectError.isNotEmpty())
        {
            NSLog ("    " + name + (fromPlist ? " connectError " : " connectError1 ") + connectError);
            outcome->finish (connectError);
            return;
        }

        // The version query carries no path and no authorization.
        auto message = fromPlist ? makeMessage (selector, path) : juce::DynamicObject::Ptr (new juce::DynamicObject());
        // For the bare version query, this is the message's only field.
        message->setProperty (PrivToolProtocol::selectorKey, selector);

        send (message,
              [name, outcome] (const juce::var& reply)
              {
                  auto version = reply[PrivToolProtocol::versionKey];
                  NSLog ("    " + name + " version " + textOrNull (version));

                  // An error in the reply is only logged; the Outcome still finishes without error
                  // text, with whatever version the reply held.
                  if (reply.hasProperty (PrivToolProtocol::errorKey) && ! reply[PrivToolProtocol::errorKey].isVoid())
                      NSLog ("    " + name + " withReply " + reply[PrivToolProtocol::errorKey].toString());

                  outcome->finish ({}, version);
              },
              [name, fromPlist, outcome] (const juce::String& error)
              {
                  NSLog ("    " + name + (fromPlist ? " proxyError " : " connectError2 ") + error);
                  outcome->finish (error);
              });
    });

    return outcome;
}

juce::String HelperBridge::awaitVersion (const juce::String& name, const std::shared_ptr<Outcome>& outcome) const
{
    // queryTimeoutMs bounds the wait; install relies on a timeout reading as "".
    int timeoutMs = queryTimeoutMs;

    // On timeout the result is "", the same as a reply without a string version.
    if (! outcome->wait (timeoutMs))
    {
        NSLog ("    " + name + " no reply within " + juce::String (timeoutMs) + " ms");
        return {};
    }

    return outcome->versionText();
}

juce::String HelperBridge::getVersion()
{
    return awaitVersion ("getVersion", sendVersionQuery ("getVersion", PrivToolProtocol::getVersionWithReply, {}));
}

juce::String HelperBridge::getVersionFromPlist (const juce::String& plistPath)
{
    NSLog ("helperBridge getVersionFromPlist " + plistPath);
    return awaitVersion ("getVersionFromPlist",
                         sendVersionQuery ("getVersionFromPlist", PrivToolProtocol::getVersionFromPlist, plistPath));
}

//==============================================================================
juce::MemoryBlock HelperBridge::authorization() const
{
    std::lock_guard<std::mutex> guard (link->lock);
    // Returned by value, so the caller holds its own copy after the lock is released.
    return link->authorization;
}

void HelperBridge::setAuthorization (const juce::MemoryBlock& externalForm)
{
    std::lock_guard<std::mutex> guard (link->lock);
    link->authorization = externalForm;
}

std::shared_ptr<XpcConnection> HelperBridge::helperToolConnection() const
{
    std::lock_guard<std::mutex> guard (link->lock);
    // A shared_ptr copy keeps the connection alive for the caller even if the invalidation handler
    // clears the field meanwhile.
    return link->connection;
}

void HelperBridge::setHelperToolConnection (std::shared_ptr<XpcConnection> connection)
{
    std::shared_ptr<XpcConnection> replaced;   // ends after the lock, as in connectToHelperTool()
    std::lock_guard<std::mutex> guard (link->lock);
    replaced = std::exchange (link->connection, std::move (connection));
}

//==============================================================================
juce::String getVersionFromPlist (juce::String& plistPath)
{
    // Without a bridge in theHelper, the result is "" and nothing is sent.
    return theHelper != nullptr ? theHelper->getVersionFromPlist (plistPath) : juce::String();
}
