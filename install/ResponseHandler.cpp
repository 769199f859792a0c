#include "install/ResponseHandler.h"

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
}
