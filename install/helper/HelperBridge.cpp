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

juce::Result HelperBridge::moveFileAwaited (const juce::String&, const juce::String&, int)
{
    return juce::Result::fail ("not available");
}

juce::Result HelperBridge::chmodFileAwaited (const juce::String&, int)
{
    return juce::Result::fail ("not available");
}
