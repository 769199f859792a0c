#include "install/ResponseHandler.h"

#include "app/GlobalLogger.h"
#include "app/MainComponent.h"
#include "install/Installer.h"

ResponseHandler* globalResponseHandler = nullptr;

ResponseHandler::ResponseHandler (MainComponent* ownerToUse, std::shared_ptr<Installer> installerToUse)
    : owner (ownerToUse), installer (std::move (installerToUse))
{
}

ResponseHandler::~ResponseHandler()
{
    // An update still under way must not report to a handler that is gone.
    installer->stop = true;
    installer->clearCompletion();
}

void ResponseHandler::detachOwner()
{
    installer->stop = true;
    installer->clearCompletion();
    owner = nullptr;
}

void ResponseHandler::updateZel (juce::String url, juce::String version, juce::String build)
{
    if (url.isEmpty())
        return;

    // Request threads and the staff button may call at the same moment: testing and setting
    // busy is one step, so only one update ever runs.
    bool idle = false;

    if (! busy.compare_exchange_strong (idle, true))
    {
        selfUpdateLoggerLog ("updateZel: an update is already running");
        return;
    }

    lastResult = true;

    if (auto* receiver = owner.load())
        receiver->showWillUpdateZelMessage();

    installer->onDownloadAndInstallCompletion = [this, version, build] (bool ok, bool, juce::String message)
    {
        updateFinished (ok, message, version, build);
    };

    installer->downloadExec (juce::URL (url));
}

void ResponseHandler::updateFinished (bool ok, juce::String message, juce::String version, juce::String build)
{
    selfUpdateLoggerLog ("update zel onDownloadAndInstallCompletion result = " + juce::String (ok ? "1" : "0"));
    lastResult = ok;

    if (auto* receiver = owner.load())
    {
        if (ok)
            receiver->startChildProcess (version, build);   // on the message thread, after the delay
        else
            receiver->showWillUpdateZelErrorMessage (message);
    }

    busy = false;
}
