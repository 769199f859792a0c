/*
 * Writes and reads the application's settings file with the same file and options the controller
 * uses, so a test can seed settings before start and check what was saved.
 */
#include "ControllerFixture.h"

namespace ControllerTestSupport
{
void writeSettings (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    juce::PropertiesFile file (MainComponent::settingsFile(), MainComponent::settingsOptions());

    for (const auto& [key, value] : values)
        file.setValue (key, value);

    file.saveIfNeeded();
}

juce::String savedValue (const juce::String& key)
{
    juce::PropertiesFile file (MainComponent::settingsFile(), MainComponent::settingsOptions());
    return file.getValue (key);
}
}
