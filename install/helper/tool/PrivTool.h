#pragma once

#include "PathPolicy.h"
#include "platform/UnixSocket.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>

// The helper tool's commands: answers one request of the application (see
// install/helper/PrivToolProtocol.h) after checking its authorization and its paths. Every
// command it refuses or cannot carry out leaves a line in the tool's log.
//
// Test switches, read from the environment the tool was started with:
//   MARNHOLT_PRIVTOOL_VERSION  the version to report instead of the tool's own;
//   MARNHOLT_PRIVTOOL_HANG=1   read requests but never answer them.
class PrivTool
{
public:
    PrivTool();

    // The reply to request, or a void var when no reply is to be sent.
    juce::var handle (const juce::var& request, const UnixSocket::Peer& peer);

    static void log (const juce::String& line);

private:
    juce::var runFileCommand (const juce::String& selector, const juce::var& request, const PathPolicy& policy);
    juce::var readPlistVersion (const juce::var& request, const PathPolicy& policy);
    juce::File bundleOf (const UnixSocket::Peer& peer);
    static juce::File currentBundleOf (const UnixSocket::Peer& peer);

    juce::String version;
    bool hang = false;

    // The bundle of each client process, as it was when the client first asked: replacing
    // that bundle (the self-update) moves the client's running executable out of it.
    std::map<int, juce::File> bundles;
    std::mutex bundlesLock;
};
