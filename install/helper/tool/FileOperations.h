#pragma once

#include <juce_core/juce_core.h>

// The tool's file operations on files it has already mapped and checked. None of them follows
// a symbolic link it meets on the way: a link is removed, moved or copied as a link.
namespace FileOperations
{
// Removes the file or the folder with everything in it.
juce::Result removeItem (const juce::File& item);

// Moves source to destination, creating destination's parent folders and replacing what is
// there. Across file systems the item is copied first. Whatever fails, the old destination
// stays as it was.
juce::Result moveItem (const juce::File& source, const juce::File& destination);

// Gives everyone who may read the file the right to run it as well.
juce::Result makeExecutable (const juce::File& file);

// The bundle version ("CFBundleShortVersionString") of an XML Info.plist; "" when it has none.
juce::String readBundleVersion (const juce::File& plist);
}
