#pragma once

#include "platform/Authorization.h"

#include <juce_core/juce_core.h>

// Stand-in for launchd's system domain and the blessing call that installs a privileged
// helper tool into it.
//
// A job is a file "/Library/LaunchDaemons/<label>.plist" (under the system root) whose
// "Program" names the tool's executable. The tool serves its service on a local socket under
// the system root; a client that finds nobody answering there starts the job's program on
// demand, as launchd starts a Mach service when the first message arrives.
//
// Test switch: MARNHOLT_BLESS_REFUSE=1 makes every blessing fail, as when the user declines.

enum SMDomain
{
    kSMDomainSystemLaunchd
};

// Copies the tool "<bundle>/Contents/Library/LaunchServices/<label>" of the running
// application to "/Library/PrivilegedHelperTools/<label>" (mode 0755), replaces any job of
// that label (its running tool ends) and registers the new one. On failure, error says why.
bool SMJobBless (SMDomain domain, const juce::String& label, AuthorizationRef authorization, juce::String* error);

namespace Launchd
{
juce::File jobFile (const juce::String& label);
juce::File serviceSocket (const juce::String& label);

// "/Library/PrivilegedHelperTools/<label>", the system's own text.
juce::String installedToolPath (const juce::String& label);

// Connects to the service of label, starting the job's program when nobody answers; -1 and
// the reason in error when that fails within timeoutMs.
int connectToService (const juce::String& label, juce::String& error, int timeoutMs = 5000);

// Ends the job: its service socket goes, and with it the running tool.
void unload (const juce::String& label);
}
