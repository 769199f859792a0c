#pragma once

#include "app/MainComponent.h"

#include <juce_events/juce_events.h>

// The old process's side of a relaunch: it starts the application's executable as a worker,
// hands it the stored login token with the version and build just installed, and ends this
// process once the worker has them.
class MainComponent::AppUpdateCoordinatorProcess : public juce::ChildProcessCoordinator,
                                                   private juce::DeletedAtShutdown
{
public:
    AppUpdateCoordinatorProcess (MainComponent* owner, juce::String version, juce::String build);
    ~AppUpdateCoordinatorProcess() override;

    // Starts the worker; false when it could not be started or connected.
    bool launch (const juce::File& executable);

    void handleMessageFromWorker (const juce::MemoryBlock& block) override;
    void handleConnectionLost() override;

    void sendTokenToWorker (juce::String token);

private:
    MainComponent* owner;
    juce::String version;
    juce::String build;

    JUCE_DECLARE_NON_COPYABLE (AppUpdateCoordinatorProcess)
};
