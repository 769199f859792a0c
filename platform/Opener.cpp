#include "platform/Opener.h"

namespace Opener
{
static bool startOpener (const juce::String& target)
{
    auto opener = juce::SystemStats::getEnvironmentVariable ("MARNHOLT_OPEN_COMMAND", "xdg-open");
    auto process = std::make_shared<juce::ChildProcess>();

    if (! process->start (juce::StringArray { opener, target }, 0))
        return false;

    // Reap the opener in the background so that it does not linger as a zombie.
    juce::Thread::launch ([process] { process->waitForProcessToFinish (60000); });
    return true;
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
