#include "install/ResponseHandler.h"

#include "app/GlobalLogger.h"
#include "install/Installer.h"

ResponseHandler* globalResponseHandler = nullptr;

ResponseHandler::ResponseHandler (MainComponent* ownerToUse, std::unique_ptr<Installer> installerToUse)
    : owner (ownerToUse), installer (std::move (installerToUse))
{
}

ResponseHandler::~ResponseHandler() = default;

void ResponseHandler::updateZel (juce::String url, juce::String, juce::String)
{
    if (url.isEmpty())
        return;

    // Request threads and the staff button may call at the same moment: testing and setting
    // busy is one step, so only one update ever runs.
    bool idle = false;

    if (! busy.compare_exchange_strong (idle, true))
    {
        globalLoggerLog ("updateZel: an update is already running");
        return;
    }

    lastResult = true;
}
