#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The application's controller and the only content component of the main window.
class MainComponent : public juce::Component,
                      private juce::Timer
{
public:
    class AppUpdateCoordinatorProcess;

    MainComponent();
    ~MainComponent() override;

    // The start-up sequence; the main window runs it once, right after construction.
    bool initialize (juce::String token, juce::String version, juce::String build);

    // Login with a one-time code handed over through the URL scheme.
    void openWithEmailAndCode (juce::String email, juce::String code);

    // Relaunch: starts the application's executable as a worker that takes over the login.
    void startChildProcess (juce::String version, juce::String build);
    void debugContinueChildProcess (juce::String token);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<AppUpdateCoordinatorProcess> coordinator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
