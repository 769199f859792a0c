#include "app/AppUpdateCoordinatorProcess.h"

#include "app/GlobalLogger.h"
#include "app/RelaunchMessages.h"

#include <sys/stat.h>

MainComponent::AppUpdateCoordinatorProcess::AppUpdateCoordinatorProcess (MainComponent* ownerToUse,
                                                                         juce::String versionToSend,
                                                                         juce::String buildToSend)
    : owner (ownerToUse), version (std::move (versionToSend)), build (std::move (buildToSend))
{
}

MainComponent::AppUpdateCoordinatorProcess::~AppUpdateCoordinatorProcess() = default;

bool MainComponent::AppUpdateCoordinatorProcess::launch (const juce::File& executable)
{
    // The pipes carry the login token: other local users must not open them. JUCE makes the
    // FIFOs and opens them within launchWorkerProcess, so only the umask can narrow their mode
    // in time; a chmod afterwards would leave a reader that came first. The worker inherits the
    // narrowed umask and takes back the user's own at its start (RelaunchMessages::carryUserUmask).
    auto oldMask = ::umask (0077);

    // No output pipes: the worker outlives this process, and writing into a pipe whose
    // reader has gone would end it.
    bool launched = launchWorkerProcess (executable, RelaunchMessages::uniqueId, RelaunchMessages::timeoutMs, 0);

    ::umask (oldMask);
    return launched;
}

void MainComponent::AppUpdateCoordinatorProcess::handleMessageFromWorker (const juce::MemoryBlock& block)
{
    auto tree = RelaunchMessages::fromBlock (block);
    auto text = valueTreeToString (tree);
    globalLoggerLog ("Received: " + text);

    if (text.containsIgnoreCase ("ConnectionMade"))
    {
        globalLoggerLog ("Connection made");
        sendTokenToWorker (owner->settings != nullptr ? owner->settings->getValue ("token") : juce::String());
        return;
    }

    if (text.containsIgnoreCase ("tokenreceived"))
    {
        globalLoggerLog ("Got 'Token received' message, quitting first process.");
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }
}

void MainComponent::AppUpdateCoordinatorProcess::handleConnectionLost()
{
    globalLoggerLog ("Connection lost to child process!");
}

void MainComponent::AppUpdateCoordinatorProcess::sendTokenToWorker (juce::String token)
{
    auto tree = RelaunchMessages::message (token, version, build);
    globalLoggerLog ("Sending: " + valueTreeToString (tree));
    sendMessageToWorker (RelaunchMessages::toBlock (tree));
}
