#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class Installer;
class MainComponent;

// The application's self-update: started by a 403 reply that carries a download address,
// or by the staff button of the settings panel.
class ResponseHandler
{
public:
    ResponseHandler (MainComponent* owner, std::shared_ptr<Installer> installer);
    ~ResponseHandler();

    // Starts an update and returns at once; may be called from any thread.
    void updateZel (juce::String url, juce::String version, juce::String build);

    // For an owner that goes: a running update is stopped and reports to nobody any more.
    void detachOwner();

    std::atomic<MainComponent*> owner { nullptr };
    std::atomic<bool> busy { false };
    std::atomic<bool> lastResult { false };
    std::shared_ptr<Installer> installer;

private:
    void updateFinished (bool ok, juce::String message, juce::String version, juce::String build);

    JUCE_DECLARE_NON_COPYABLE (ResponseHandler)
};

// The single self-update handler of the process.
extern ResponseHandler* globalResponseHandler;
