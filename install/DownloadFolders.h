#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The numbered download folders ~/Library/Application Support/Marnholt/downloads/<n>/.
// Product downloads (with manual downloads) and the self-update number their folders with
// counters of their own, each starting at 1 per launch and incremented before use. Because the
// two counters can reach the same number, a number held by a running download is skipped: a
// download never empties the folder of another one.
namespace DownloadFolders
{
juce::File root();                    // ~/Library/Application Support/Marnholt/downloads
juce::File folder (int number);       // root()/<number>

std::atomic<int>& productCounter();   // product and manual downloads
std::atomic<int>& selfUpdateCounter();

// Takes the counter's next number that no running download holds and marks it held.
int claim (std::atomic<int>& counter);

// A number taken without a folder (the manual download counts but uses none).
void skip (std::atomic<int>& counter);

// Empties the folder of a held number and makes it again. Only the creation is serialised:
// downloads starting at the same moment would otherwise race to create the shared parent.
juce::Result prepare (int number);

void release (int number);
bool isHeld (int number);
}
