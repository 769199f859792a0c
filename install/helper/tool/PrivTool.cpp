/*
 * Serves the helper tool's requests. A version query is answered at once. Every other selector
 * must map to an authorization right whose rule grants it, and its paths must then pass a
 * PathPolicy built for the caller before FileOperations acts. The caller's bundle is looked up
 * once per process id and kept, so a client whose bundle is replaced by the self-update is still
 * checked against the bundle it started from. Refusals and failed commands are written to the
 * tool's log, which a mutex serialises across handler threads.
 */
#include "PrivTool.h"

#include "FileOperations.h"
#include "app/Config.h"
#include "install/helper/Common.h"
#include "install/helper/PrivToolProtocol.h"
#include "platform/AppBundle.h"
#include "platform/Authorization.h"

#include <mutex>

namespace
{
// Builds an object with one property; callers can add more through getDynamicObject, as
// readPlistVersion does.
juce::var reply (const juce::Identifier& key, const juce::var& value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (key, value);
    return juce::var (object);
}

juce::var errorReply (const juce::String& reason)
{
    return reply (PrivToolProtocol::errorKey, reason);
}

juce::String describe (const UnixSocket::Peer& peer)
{
    return "(uid " + juce::String ((int) peer.uid) + ", pid " + juce::String ((int) peer.pid) + ")";
}
}

PrivTool::PrivTool()
    : version (juce::SystemStats::getEnvironmentVariable ("MARNHOLT_PRIVTOOL_VERSION", Config::wantedHelperVersion())),
      hang (juce::SystemStats::getEnvironmentVariable ("MARNHOLT_PRIVTOOL_HANG", "0") != "0")
{
}

// The static mutex keeps lines from concurrent handlers whole; the parent folder is created on
// every call so even the first line has somewhere to go.
void PrivTool::log (const juce::String& line)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard (lock);

    auto file = PrivToolProtocol::toolLogFile();
    file.getParentDirectory().createDirectory();
    file.appendText (juce::Time::getCurrentTime().toString (true, true, true, true) + " " + line + "\n");
}

juce::File PrivTool::bundleOf (const UnixSocket::Peer& peer)
{
    std::lock_guard<std::mutex> guard (bundlesLock);
    // Entries are never removed, so each pid keeps the bundle found on its first request for as
    // long as the tool runs.
    auto known = bundles.find ((int) peer.pid);

    if (known != bundles.end())
        return known->second;

    return bundles[(int) peer.pid] = currentBundleOf (peer);
}

juce::File PrivTool::currentBundleOf (const UnixSocket::Peer& peer)
{
    // A bundle named in the environment stands for the application (see AppBundle); otherwise
    // it is the bundle around the peer's executable, when there is one.
    auto bundle = juce::SystemStats::getEnvironmentVariable ("MARNHOLT_APP_BUNDLE", {}).isNotEmpty()
                      ? AppBundle::bundle()
                      : AppBundle::bundleOf (juce::File ("/proc/" + juce::String ((int) peer.pid) + "/exe").getLinkedTarget());

    // A path not ending in ".app" becomes a null File, which PathPolicy takes as a caller with no
    // bundle; bundleOf gives such a path when the executable is not in a Contents/MacOS folder.
    return bundle.getFileName().endsWith (".app") ? bundle : juce::File();
}

juce::var PrivTool::handle (const juce::var& request, const UnixSocket::Peer& peer)
{
    // A void var makes the listener send nothing, which is what the hang test switch needs.
    if (hang)
        return {};

    auto selector = request[PrivToolProtocol::selectorKey].toString();

    // Version queries need no authorization, so a client can learn the tool's version before it
    // holds any right.
    if (selector == PrivToolProtocol::getVersionWithReply)
        return reply (PrivToolProtocol::versionKey, version);

    auto refuse = [&] (const juce::String& reason)
    {
        log ("refused " + selector + " " + describe (peer) + ": " + reason);
        return errorReply (reason);
    };

    // An empty right means the selector names no known command, so only known commands reach the
    // authorization and path checks.
    auto right = Common::authorizationRightForCommand (selector);

    if (right.isEmpty())
        return refuse ("unknown command");

    // The status goes into the reason so a malformed external form (errAuthorizationInvalidRef)
    // can be told apart from a denied right.
    if (auto status = AuthorizationDatabase::checkRight (right, request[PrivToolProtocol::authDataKey].toString());
        status != errAuthorizationSuccess)
        return refuse ("not authorized for " + right + " (" + juce::String (status) + ")");

    // The policy is rebuilt for each request from HOME (empty text when unset) and the caller's
    // cached bundle.
    PathPolicy policy (juce::SystemStats::getEnvironmentVariable ("HOME", {}), bundleOf (peer));
    auto answer = selector == PrivToolProtocol::getVersionFromPlist ? readPlistVersion (request, policy)
                                                                    : runFileCommand (selector, request, policy);

    // Path refusals and failed operations come back as an error property rather than through
    // refuse, so they are logged here; a void error means success.
    if (auto error = answer[PrivToolProtocol::errorKey]; ! error.isVoid())
        log ("refused " + selector + " " + describe (peer) + ": " + error.toString());

    return answer;
}

juce::var PrivTool::runFileCommand (const juce::String& selector, const juce::var& request, const PathPolicy& policy)
{
    auto path = request[PrivToolProtocol::pathKey].toString();
    juce::File file;
    juce::Result result = juce::Result::ok();

    if (selector == PrivToolProtocol::deleteFile)
    {
        result = policy.checkDelete (path, file);

        if (result.wasOk())
            result = FileOperations::removeItem (file);
    }
    else if (selector == PrivToolProtocol::chmodFile)
    {
        result = policy.checkChmod (path, file);

        if (result.wasOk())
            result = FileOperations::makeExecutable (file);
    }
    else
    {
        // Any authorized selector other than delete, chmod or plist read is handled as a move; the
        // destination is checked only after the source passes, so the first failure's message is
        // returned.
        juce::File destination;
        result = policy.checkMoveSource (path, file);

        if (result.wasOk())
            result = policy.checkMoveDestination (request[PrivToolProtocol::toPathKey].toString(), destination);

        if (result.wasOk())
            result = FileOperations::moveItem (file, destination);
    }

    // The error key is always present: void on success, the message on failure.
    return reply (PrivToolProtocol::errorKey, result.wasOk() ? juce::var() : juce::var (result.getErrorMessage()));
}

juce::var PrivTool::readPlistVersion (const juce::var& request, const PathPolicy& policy)
{
    juce::File plist;

    if (auto result = policy.checkPlistRead (request[PrivToolProtocol::pathKey].toString(), plist); result.failed())
    {
        auto answer = errorReply (result.getErrorMessage());
        // A refused read carries a void version next to its error, so the client finds the version
        // key in either case.
        answer.getDynamicObject()->setProperty (PrivToolProtocol::versionKey, juce::var());
        return answer;
    }

    auto found = FileOperations::readBundleVersion (plist);
    // An empty result from readBundleVersion is sent as void rather than as empty text.
    return reply (PrivToolProtocol::versionKey, found.isNotEmpty() ? juce::var (found) : juce::var());
}
