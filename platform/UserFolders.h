#pragma once

#include <juce_core/juce_core.h>

// The user's folders as macOS lays them out: "~/Library/..." is $HOME/Library/... on every
// platform (JUCE's Linux defaults would put settings and logs under ~/.config).
namespace UserFolders
{
juce::File home();                // $HOME
juce::File library();             // ~/Library
juce::File applicationSupport();  // ~/Library/Application Support
juce::File makerFolder();         // ~/Library/Application Support/Marnholt
juce::File logs();                // ~/Library/Logs
juce::File documents();           // the Documents folder, created when missing
}
