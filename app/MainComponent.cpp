#include "app/MainComponent.h"

#include "app/GlobalLogger.h"

MainComponent::MainComponent() = default;

MainComponent::~MainComponent() = default;

bool MainComponent::initialize (juce::String, juce::String, juce::String)
{
    globalLoggerLog ("MainComponent::initialize");
    setBounds (getX(), getY(), 820, 600);
    return true;
}

void MainComponent::openWithEmailAndCode (juce::String, juce::String)
{
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff1f3f5));
}

void MainComponent::resized()
{
}

void MainComponent::timerCallback()
{
}
