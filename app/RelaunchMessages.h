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

// The coordinator starts the worker under a narrowed umask, which keeps the hand-over's pipes
// private; the worker inherits it. Called first in main, before any thread: a process started
// as a worker takes back the umask its first ancestor had, any other process leaves its own
// in the environment for the workers it may start.
void carryUserUmask();
}

// The tree as one line of XML without declaration; "" for an invalid tree.
juce::String valueTreeToString (const juce::ValueTree& tree);
