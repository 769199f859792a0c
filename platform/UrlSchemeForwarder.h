#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Delivery of "zazirazeri://" URLs to the running application, standing in for what macOS
// does when a URL of a registered scheme is opened. A desktop entry registers the scheme
// (x-scheme-handler/zazirazeri); the process it starts with the URL as its command line hands
// the text to the running instance over a local socket in the user's Library folder and
// exits. The running instance passes the text on, on the message thread.
class UrlSchemeForwarder : private juce::Thread
{
public:
    using Handler = std::function<void (const juce::String& text)>;

    // handler is called on the message thread for every text that arrives.
    explicit UrlSchemeForwarder (Handler handler);
    ~UrlSchemeForwarder() override;

    // Starts accepting hand-overs. False when another instance already accepts them or the
    // socket cannot be made.
    bool startListening();

    // A command line that carries a URL of the login scheme (in any letter case, possibly
    // quoted because it holds a blank).
    static bool isSchemeUrl (const juce::String& commandLine);

    // Hands text to the running instance; true once that instance has taken it.
    static bool sendToRunningInstance (const juce::String& text);

    static juce::File socketFile();

private:
    void run() override;
    void serveOneClient (int clientFd);

    Handler handler;
    int listenFd = -1;

    JUCE_DECLARE_NON_COPYABLE (UrlSchemeForwarder)
};
