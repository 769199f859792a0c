/*
 * Starts the opener program with the target as its only argument and no shell, reaped in the
 * background; an empty address or a path that is no existing file is refused before any process
 * starts.
 */
#include "platform/Opener.h"

#include "platform/ProcessLauncher.h"

namespace Opener
{
static bool startOpener (const juce::String& target)
{
    auto opener = juce::SystemStats::getEnvironmentVariable ("MARNHOLT_OPEN_COMMAND", "xdg-open");
    return ProcessLauncher::start ({ opener, target });
}

bool openUrl (const juce::String& address)
{
    return address.isNotEmpty() && startOpener (address);
}

bool openDocument (const juce::File& file)
{
    return file.existsAsFile() && startOpener (file.getFullPathName());
}
}
