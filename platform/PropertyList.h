#pragma once

#include <juce_core/juce_core.h>

// Reading and writing the XML form of property lists, as far as bundles and launchd jobs use
// them: a top-level dictionary of texts (and nested values we pass over). The binary form is
// not read.
namespace PropertyList
{
// The text stored under key in the top-level dictionary of the XML property list in file;
// "" when the file is no such list or the key is missing or holds no text.
juce::String readString (const juce::File& file, const juce::String& key);

// Writes a property list whose top-level dictionary maps each key of entries to its text.
bool writeStrings (const juce::File& file, const juce::StringPairArray& entries);
}
