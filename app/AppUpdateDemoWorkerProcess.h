#pragma once

#include <juce_events/juce_events.h>

class MarnetApplication;

// The new process's side of a relaunch: it connects to the old process over the pipe named
// on its command line, receives the login token with the version and build just installed,
// answers and builds its main window with them.
class AppUpdateDemoWorkerProcess : public juce::ChildProcessWorker,
                                   private juce::DeletedAtShutdown
{
public:
    explicit AppUpdateDemoWorkerProcess (MarnetApplication* app);
    ~AppUpdateDemoWorkerProcess() override;

    void handleMessageFromCoordinator (const juce::MemoryBlock& block) override;
    void handleConnectionMade() override;
    void handleConnectionLost() override;

private:
    MarnetApplication* app;

    JUCE_DECLARE_NON_COPYABLE (AppUpdateDemoWorkerProcess)
};
