/*
 * Implements the shared test helpers. They find the sandbox folders through the environment, pump
 * the message loop until a condition holds, and read the log and the settings file. They also
 * start the real application as a child process, and find or end the processes that share this
 * sandbox's HOME by reading /proc. The /proc helpers and the window check need Linux and an X
 * display with xwininfo.
 */
#include "TestSupport.h"

#include "app/GlobalLogger.h"
#include "app/MainComponent.h"

#include <csignal>
#include <unistd.h>

namespace TestSupport
{
// The sandbox is taken as the parent of HOME, so all three depend on the environment the sandbox
// set up.
juce::File sandbox()    { return home().getParentDirectory(); }
juce::File home()       { return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})); }
juce::File systemRoot() { return juce::File (juce::SystemStats::getEnvironmentVariable ("MARNHOLT_SYSTEM_ROOT", {})); }

bool runLoopUntil (std::function<bool()> condition, int timeoutMs, int stepMs)
{
    // The deadline is taken once, in the unsigned 32-bit units of the millisecond counter.
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // Past the deadline the condition is checked one last time, so a condition that became
        // true during the final dispatch step still counts as met.
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs);
    }

    return true;
}

void runLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::String readLog()
{
    return GlobalLogger::logFile().loadFileAsString();
}

bool waitForLog (const juce::String& text, int timeoutMs)
{
    return runLoopUntil ([&] { return readLog().contains (text); }, timeoutMs);
}

int countOccurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;

    // The next search starts at pos + 1 rather than after the whole match, so overlapping matches
    // count: "aa" in "aaa" gives 2.
    for (int pos = text.indexOf (part); pos >= 0; pos = text.indexOf (pos + 1, part))
        ++count;

    return count;
}

void writeSettings (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    // Opened with the application's own file and options, so the format is the one the application
    // reads; saveIfNeeded writes only when a value changed.
    juce::PropertiesFile file (MainComponent::settingsFile(), MainComponent::settingsOptions());

    for (const auto& [key, value] : values)
        file.setValue (key, value);

    file.saveIfNeeded();
}

juce::String savedValue (const juce::String& key)
{
    juce::PropertiesFile file (MainComponent::settingsFile(), MainComponent::settingsOptions());
    return file.getValue (key);
}

juce::File makeRecordingOpener (const juce::File& recordFile)
{
    auto script = sandbox().getChildFile ("record-opener.sh");
    // The script appends all its arguments, joined by spaces through $*, as one line of the record
    // file.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + recordFile.getFullPathName() + "'\n",
                            false, false, "\n");
    script.setExecutePermission (true);
    return script;
}

juce::File appExecutable()
{
    return juce::File (MARNHOLT_APP_EXECUTABLE);
}

juce::File appBundle()
{
    // <bundle>/Contents/MacOS/<executable>
    return appExecutable().getParentDirectory().getParentDirectory().getParentDirectory();
}

AppProcess::AppProcess (const juce::StringArray& extraArguments)
{
    juce::StringArray arguments { appExecutable().getFullPathName() };
    arguments.addArray (extraArguments);
    // The executable path leads the argument list; stream flags of 0 mean the child's output is
    // not captured.
    process.start (arguments, 0);
}

AppProcess::~AppProcess()
{
    kill();
}

bool AppProcess::isRunning() const
{
    return process.isRunning();
}

void AppProcess::kill()
{
    if (process.isRunning())
    {
        process.kill();
        // Waits up to 5 seconds after the kill, so the process has ended before the destructor
        // returns.
        process.waitForProcessToFinish (5000);
    }
}

// The fields of a /proc file that separates them with NUL characters.
static juce::StringArray nulSeparatedFields (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);

    juce::StringArray fields;
    std::string bytes (static_cast<const char*> (data.getData()), data.getSize());

    // Each NUL ends a field, and a last field without a NUL is still taken. A trailing NUL adds no
    // empty field because the loop stops at the end: "a\0b\0" gives "a" and "b". An inner "\0\0"
    // does give an empty field.
    for (size_t start = 0; start < bytes.size();)
    {
        auto end = bytes.find ('\0', start);

        if (end == std::string::npos)
            end = bytes.size();

        fields.add (juce::String::fromUTF8 (bytes.data() + start, (int) (end - start)));
        start = end + 1;
    }

    return fields;
}

juce::Array<int> processesOfThisSandbox (const juce::String& commandLineText)
{
    juce::Array<int> found;
    const auto homeEntry = "HOME=" + home().getFullPathName();

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // Entries of /proc whose names are not numbers give 0 and are skipped, as is this process
        // itself.
        auto pid = entry.getFile().getFileName().getIntValue();

        if (pid <= 0 || pid == (int) ::getpid())
            continue;

        // A process whose environ cannot be read gives no fields and so never matches.
        auto environment = nulSeparatedFields (entry.getFile().getChildFile ("environ"));
        // The arguments are joined with spaces, so commandLineText can span several arguments.
        auto arguments = nulSeparatedFields (entry.getFile().getChildFile ("cmdline")).joinIntoString (" ");

        if (environment.contains (homeEntry) && arguments.contains (commandLineText))
            found.add (pid);
    }

    return found;
}

juce::StringArray commandLineOf (int pid)
{
    return nulSeparatedFields (juce::File ("/proc/" + juce::String (pid) + "/cmdline"));
}

void endProcessesOfThisSandbox()
{
    // SIGKILL cannot be caught, and the call does not wait for the processes to end.
    for (auto pid : processesOfThisSandbox())
        ::kill (pid, SIGKILL);
}

bool windowIsShown (const juce::String& title)
{
    juce::ChildProcess query;

    // If xwininfo cannot be started, the window counts as not shown.
    if (! query.start (juce::StringArray { "xwininfo", "-root", "-tree" }))
        return false;

    // The title is searched with the quotes xwininfo puts round window names, so a title that is
    // only part of another window's name does not match.
    return query.readAllProcessOutput().contains ("\"" + title + "\"");
}
}
