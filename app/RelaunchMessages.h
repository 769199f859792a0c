#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The messages of the relaunch hand-over between the old process (coordinator) and the new
// one (worker): ValueTrees in JUCE's binary stream form.
namespace RelaunchMessages
{
constexpr const char* uniqueId = "demoUID";
constexpr int timeoutMs = 60000;

juce::MemoryBlock toBlock (const juce::ValueTree& tree);
juce::ValueTree fromBlock (const juce::MemoryBlock& block);

juce::ValueTree connectionMade();
juce::ValueTree message (const juce::String& token, const juce::String& version, const juce::String& build);
juce::ValueTree reply();
}

// The tree as one line of XML without declaration; "" for an invalid tree.
juce::String valueTreeToString (const juce::ValueTree& tree);
