#include "app/MainComponent.h"

#include "app/AppUpdateCoordinatorProcess.h"
#include "app/GlobalLogger.h"
#include "platform/AppBundle.h"

MainComponent::MainComponent() = default;

MainComponent::~MainComponent()
{
    // The coordinator's connection thread reads the settings: disconnect it first.
    coordinator = nullptr;
}

bool MainComponent::initialize (juce::String, juce::String, juce::String)
{
    globalLoggerLog ("MainComponent::initialize");
    setBounds (getX(), getY(), 820, 600);
    return true;
}

void MainComponent::openWithEmailAndCode (juce::String, juce::String)
{
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff1f3f5));
}

void MainComponent::resized()
{
}

void MainComponent::timerCallback()
{
}

void MainComponent::startChildProcess (juce::String version, juce::String build)
{
    auto executable = AppBundle::executable();
    globalLoggerLog ("startChildProcesses");
    globalLoggerLog ("Trying to start: " + executable.getFullPathName());

    if (coordinator != nullptr)
        return;

    coordinator = std::make_unique<AppUpdateCoordinatorProcess> (this, version, build);

    if (coordinator->launch (executable))
        globalLoggerLog ("Child process started : " + executable.getFullPathName());
}

void MainComponent::debugContinueChildProcess (juce::String token)
{
    if (coordinator != nullptr)
        coordinator->sendTokenToWorker (token);
}
