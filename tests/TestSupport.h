#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <utility>

// Shared helpers of the test suite, the benchmarks and the snapshot tool. Every such process
// runs in a sandbox of its own (Sandbox.h): HOME and MARNHOLT_SYSTEM_ROOT point at fresh
// temporary folders, so nothing touches the real home or the real system folders.
namespace TestSupport
{
juce::File sandbox();     // the process's temporary folder
juce::File home();        // $HOME inside it
juce::File systemRoot();  // $MARNHOLT_SYSTEM_ROOT inside it

// Runs the message loop until condition holds or timeoutMs has passed; true when it held.
// The condition is checked every stepMs: a benchmark that times the wait checks more often.
bool runLoopUntil (std::function<bool()> condition, int timeoutMs = 10000, int stepMs = 10);

// Runs the message loop for the given time.
void runLoopFor (int milliseconds);

juce::String readLog();

// Runs the message loop until the log holds text or timeoutMs has passed; true when it did.
bool waitForLog (const juce::String& text, int timeoutMs = 10000);

// How often part stands in text (overlapping occurrences count).
int countOccurrences (const juce::String& text, const juce::String& part);

// Writes values into the application's settings file (before the application reads it).
void writeSettings (std::initializer_list<std::pair<const char*, juce::var>> values);

// A value of the application's settings file as it stands on disk.
juce::String savedValue (const juce::String& key);

// A program that records its arguments, one call a line, into a file; for
// MARNHOLT_OPEN_COMMAND.
juce::File makeRecordingOpener (const juce::File& recordFile);

// The built application's executable, and its bundle ("Marnholt Helper.app").
juce::File appExecutable();
juce::File appBundle();

// The real application, started in this process's sandbox.
class AppProcess
{
public:
    explicit AppProcess (const juce::StringArray& extraArguments = {});
    ~AppProcess();

    bool isRunning() const;
    void kill();

private:
    juce::ChildProcess process;
};

// Ends every other process whose HOME is this process's sandbox home (applications a test
// started, and the processes they started in turn).
void endProcessesOfThisSandbox();

// The processes other than this one whose HOME is the sandbox home and whose command line
// holds text.
juce::Array<int> processesOfThisSandbox (const juce::String& commandLineText = {});

// The arguments of a process (from /proc).
juce::StringArray commandLineOf (int pid);

// True when a top-level window of that title is on the X display.
bool windowIsShown (const juce::String& title);
}
