#pragma once

#include "cloud/Product.h"

#include <juce_core/juce_core.h>

#include <vector>

// What the settings panel asks of the controller. Message thread only.
class SettingsPageDelegate
{
public:
    virtual ~SettingsPageDelegate() = default;

    virtual void logoutPressed() = 0;
    virtual juce::String getToken() = 0;

    // Uninstalls the given products, then reloads the catalogue.
    virtual void wipePressed (std::vector<Product> products) = 0;

    virtual void refreshPressed() = 0;

    // The products of the catalogue that are installed on this computer.
    virtual std::vector<Product> getProducts() = 0;

    // The panel was closed with "Done": reload is true when the format switches changed.
    virtual void settingsFinished (bool reload, bool useTestUrl, juce::String testUrl) = 0;
};
