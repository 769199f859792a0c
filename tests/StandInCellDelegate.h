#pragma once

#include "app/CellDelegate.h"

// The controller's side of the products page, for tests and tools that show the page without
// the controller: an e-mail address to answer with and the builds the cells recorded.
class StandInCellDelegate : public CellDelegate
{
public:
    juce::String getJWTToken() const override { return "token"; }
    juce::String getEmail() const override { return email; }
    TypeManager getTypeManager() const override { return TypeManager::withDefaults(); }

    void setLocalBuild (juce::String title, juce::String key, juce::String build) override
    {
        recordedBuilds.add (title + " " + key + " " + build);
    }

    void refresh() override {}
    void startChildProcess (juce::String, juce::String) override {}
    void debugContinueChildProcess (juce::String) override {}

    juce::String email { "customer@example.com" };
    juce::StringArray recordedBuilds;   // "title key build"
};
