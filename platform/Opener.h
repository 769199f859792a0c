#pragma once

#include <juce_core/juce_core.h>

// Opens a web page in the default browser or a document in its default application. JUCE's
// Linux implementation hands the text to /bin/sh, where a crafted product title could run
// commands; here the opener is started with an argument list and no shell. The opener is
// "xdg-open" unless MARNHOLT_OPEN_COMMAND names another program.
namespace Opener
{
bool openUrl (const juce::String& address);
bool openDocument (const juce::File& file);
}
