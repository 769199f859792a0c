#include "app/AppUpdateDemoWorkerProcess.h"

#include "app/Main.h"
#include "app/RelaunchMessages.h"

AppUpdateDemoWorkerProcess::AppUpdateDemoWorkerProcess (MarnetApplication* application)
    : app (application)
{
}

AppUpdateDemoWorkerProcess::~AppUpdateDemoWorkerProcess() = default;

void AppUpdateDemoWorkerProcess::handleConnectionMade()
{
    sendMessageToCoordinator (RelaunchMessages::toBlock (RelaunchMessages::connectionMade()));
}

void AppUpdateDemoWorkerProcess::handleMessageFromCoordinator (const juce::MemoryBlock& block)
{
    auto tree = RelaunchMessages::fromBlock (block);
    auto token = tree.getProperty ("token").toString();
    auto version = tree.getProperty ("version").toString();
    auto build = tree.getProperty ("build").toString();

    sendMessageToCoordinator (RelaunchMessages::toBlock (RelaunchMessages::reply()));

    // Runs on the connection thread: the window is built on the message thread. The
    // application object outlives the message loop, so the posted call may hold it.
    juce::MessageManager::callAsync ([application = app, token, version, build]
    {
        application->createMainWindowForChildProcess (token, version, build);
    });
}

void AppUpdateDemoWorkerProcess::handleConnectionLost()
{
}
