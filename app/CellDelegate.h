#pragma once

#include "install/TypeManager.h"

#include <juce_core/juce_core.h>

// What the products page and its cells ask of the controller. Message thread only.
class CellDelegate
{
public:
    virtual ~CellDelegate() = default;

    virtual juce::String getJWTToken() const = 0;     // the account's bearer token
    virtual juce::String getEmail() const = 0;        // the saved e-mail address
    virtual TypeManager getTypeManager() const = 0;   // a copy of the format settings

    // Records a product's installed build in its own settings files.
    virtual void setLocalBuild (juce::String title, juce::String key, juce::String build) = 0;

    // Reloads the catalogue.
    virtual void refresh() = 0;

    // Relaunch of the application (staff test actions and the self-update).
    virtual void startChildProcess (juce::String version, juce::String build) = 0;
    virtual void debugContinueChildProcess (juce::String token) = 0;
};
