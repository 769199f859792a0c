#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;
class UrlSchemeForwarder;

// The process: normal start with a main window, or start as the relaunch worker that waits
// for the old process's hand-over; the entry of the login URL scheme; quitting.
class MarnetApplication : public juce::JUCEApplication
{
public:
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (juce::String name, juce::String token, juce::String version, juce::String build,
                    juce::String commandLine, MainComponent** newController);

        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    MarnetApplication();
    ~MarnetApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // Builds the main window of a relaunched process once the old one handed its login over.
    void createMainWindowForChildProcess (juce::String token, juce::String version, juce::String build);

    // Takes a decoded "zazirazeri://email=...&code=..." text apart. False when the text does
    // not start with the scheme's prefix.
    static bool parseLoginHandover (const juce::String& decoded, juce::String& email, juce::String& code);

private:
    void startUrlSchemeListener();

    std::unique_ptr<MainWindow> mainWindow;
    MainComponent* mainComponent = nullptr;
    std::unique_ptr<UrlSchemeForwarder> urlSchemeListener;

    JUCE_DECLARE_NON_COPYABLE (MarnetApplication)
};
