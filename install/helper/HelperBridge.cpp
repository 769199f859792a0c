#include "install/helper/HelperBridge.h"

HelperBridge* theHelper = nullptr;

bool HelperBridge::install (const juce::String&)
{
    return true;
}

juce::String HelperBridge::getVersion()
{
    return {};
}

juce::String getVersionFromPlist (juce::String&)
{
    return {};
}
