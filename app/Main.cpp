/*
 * Runs the application's life cycle. A normal start first checks whether the command line belongs
 * to a relaunch worker or is a login URL for an instance that is already running, and otherwise
 * builds one main window. A relaunch worker waits instead and builds its window from the
 * handed-over token, version and build. Each main window builds the controller and replaces the
 * program-wide response handler and helper bridge, whose owners here keep them until shutdown.
 * Login URLs reach anotherInstanceStarted, whether they come from the listener, the command line
 * or JUCE.
 */
#include "app/Main.h"

#include "app/AppUpdateDemoWorkerProcess.h"
#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "app/MainComponent.h"
#include "app/RelaunchMessages.h"
#include "cloud/MarnetRequest.h"
#include "install/Installer.h"
#include "install/ResponseHandler.h"
#include "install/helper/HelperBridge.h"
#include "platform/AppBundle.h"
#include "platform/NSLog.h"
#include "platform/UrlSchemeForwarder.h"

namespace
{
// Owners of the program-wide objects. A later main window (a relaunch hand-over) replaces
// them; they are released once the application has shut down.
std::unique_ptr<ResponseHandler>& responseHandlerOwner()
{
    static std::unique_ptr<ResponseHandler> owner;
    return owner;
}

std::unique_ptr<HelperBridge>& helperOwner()
{
    static std::unique_ptr<HelperBridge> owner;
    return owner;
}

void releaseProgramWideObjects()
{
    // Each global pointer is cleared before its object is destroyed, so nothing can reach a dying
    // object through it.
    globalResponseHandler = nullptr;
    responseHandlerOwner().reset();
    theHelper = nullptr;
    helperOwner().reset();
}
}

//==============================================================================
MarnetApplication::MainWindow::MainWindow (juce::String name, juce::String token, juce::String version,
                                           juce::String build, juce::String commandLine,
                                           MainComponent** newController)
    : juce::DocumentWindow (name,
                            juce::Desktop::getInstance().getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);

    // Built here, but owned by the window once setContentOwned runs.
    auto* controller = new MainComponent();

    globalLoggerCreate();

    // Replacing an owner destroys the object that a previous window had made.
    responseHandlerOwner() = std::make_unique<ResponseHandler> (controller, Installer::create());
    globalResponseHandler = responseHandlerOwner().get();

    printLine ("HelperBridge privHelperCreate!");
    helperOwner() = std::make_unique<HelperBridge>();
    theHelper = helperOwner().get();

    *newController = controller;

    // initialize needs the global handler and the helper bridge set above: it installs the helper
    // tool and chooses the first page.
    controller->initialize (token, version, build);

    globalLoggerLog ("dumpCommandeLineForDebug:" + commandLine);

    setContentOwned (controller, true);
    setResizeLimits (820, 450, 3000, 3000);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MarnetApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

//==============================================================================
MarnetApplication::MarnetApplication() = default;

MarnetApplication::~MarnetApplication()
{
    mainWindow = nullptr;
}

const juce::String MarnetApplication::getApplicationName()    { return Config::applicationName(); }
const juce::String MarnetApplication::getApplicationVersion() { return Config::applicationVersion(); }
// True so that a relaunched process can start while the old one still runs.
bool MarnetApplication::moreThanOneInstanceAllowed()          { return true; }

void MarnetApplication::initialise (const juce::String& commandLine)
{
    printLine ("MarnetApplication initialise <" + commandLine + ">");

    // Fixes the executable's path before anything can replace the bundle.
    AppBundle::executable();

    auto* worker = new AppUpdateDemoWorkerProcess (this);

    // True only when the command line carries the coordinator's connection; this process then
    // shows no window until the hand-over arrives.
    if (worker->initialiseFromCommandLine (commandLine, RelaunchMessages::uniqueId, RelaunchMessages::timeoutMs))
        return; // wait for the old process's hand-over; the worker lives until shutdown

    delete worker;

    // A login URL opened while an instance runs belongs to that instance.
    if (UrlSchemeForwarder::isSchemeUrl (commandLine) && UrlSchemeForwarder::sendToRunningInstance (commandLine))
    {
        quit();
        return;
    }

    startUrlSchemeListener();

    // The new window is built before the old one is destroyed; at a first start there is no old
    // one.
    auto previous = std::move (mainWindow);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), juce::String(), juce::String(),
                                               juce::String(), commandLine, &mainComponent);
    previous = nullptr;

    // Started with a login URL and no instance running: deliver it to ourselves.
    if (UrlSchemeForwarder::isSchemeUrl (commandLine))
        juce::MessageManager::callAsync ([commandLine]
        {
            // Posted, so it runs once the message loop does, after initialise has returned.
            if (auto* app = juce::JUCEApplication::getInstance())
                app->anotherInstanceStarted (commandLine);
        });
}

void MarnetApplication::startUrlSchemeListener()
{
    // Text from a later launch is handled as if JUCE had reported another instance.
    urlSchemeListener = std::make_unique<UrlSchemeForwarder> ([] (const juce::String& text)
    {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->anotherInstanceStarted (text);
    });

    urlSchemeListener->startListening();
}

void MarnetApplication::shutdown()
{
    // The listener goes first, so no URL arrives during teardown.
    urlSchemeListener = nullptr;

    // The controller is deleted while its window still exists; clearing the pointer makes
    // anotherInstanceStarted ignore any later URL.
    delete mainComponent;
    mainComponent = nullptr;
    mainWindow = nullptr;

    releaseProgramWideObjects();

    // Cloud requests still under way will never be answered now.
    MarnetRequest::reclaimPending (2000);
}

void MarnetApplication::systemRequestedQuit()
{
    // Ends the message loop; JUCE then calls shutdown.
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void MarnetApplication::createMainWindowForChildProcess (juce::String token, juce::String version, juce::String build)
{
    // The old window and its controller stay until the new window is built and mainComponent
    // points at the new controller.
    auto previous = std::move (mainWindow);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), token, version, build, juce::String(), &mainComponent);
    previous = nullptr;
}

bool MarnetApplication::parseLoginHandover (const juce::String& decoded, juce::String& email, juce::String& code)
{
    static const juce::String prefix ("zazirazeri://email=");

    if (! decoded.startsWith (prefix))
        return false;

    email = decoded.fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf ("&", false, false);
    code = decoded.contains ("&code=") ? decoded.fromFirstOccurrenceOf ("&code=", false, false) : juce::String();
    return true;
}

void MarnetApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    globalLoggerLog ("dumpCommandeLineForDebug:(anotherInstanceStarted) " + commandLine);

    // Decoded first, so the prefix and "&code=" match even when they arrive percent-escaped.
    auto decoded = juce::URL::removeEscapeChars (commandLine);
    globalLoggerLog ("dumpCommandeLineForDebug:(decoded) " + decoded);

    // Null before the first window exists, in a relaunch worker that is still waiting, and after
    // shutdown.
    if (mainComponent == nullptr)
        return;

    juce::String email, code;

    // Text that is not a login hand-over is ignored.
    if (parseLoginHandover (decoded, email, code))
        mainComponent->openWithEmailAndCode (email, code);
}
