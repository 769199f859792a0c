#pragma once
// Placeholder of the settings panel's opener; replaced by the real panel.
#include "app/SettingsPageDelegate.h"
#include "install/TypeManager.h"
#include <juce_gui_basics/juce_gui_basics.h>

class SettingsPage
{
public:
    static void openFromSettings (juce::Component*, SettingsPageDelegate*, TypeManager*, juce::PropertiesFile&) {}
};
