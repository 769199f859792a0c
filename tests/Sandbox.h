#pragma once

#include <juce_core/juce_core.h>

// A temporary folder that stands in for the user's home and the system folders of this
// process while the object lives: HOME and MARNHOLT_SYSTEM_ROOT point at its "home" and "root"
// folders, and pages the application would open go to /bin/true. Entered first thing in main
// by the test runner, the benchmarks and the snapshot tool, so that nothing they start writes
// into the real home. Leaving ends the processes still running in it and removes it
// (MARNHOLT_KEEP_SANDBOX=1 keeps it for a look).
class Sandbox
{
public:
    // The folder is /tmp/<prefix>-XXXXXX.
    explicit Sandbox (const char* prefix);
    ~Sandbox();

    Sandbox (const Sandbox&) = delete;
    Sandbox& operator= (const Sandbox&) = delete;

    juce::File folder() const { return top; }
    juce::File home() const { return top.getChildFile ("home"); }
    juce::File root() const { return top.getChildFile ("root"); }

private:
    juce::File top;
};
