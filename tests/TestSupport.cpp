#include "TestSupport.h"

#include "app/GlobalLogger.h"

namespace TestSupport
{
juce::File sandbox()    { return home().getParentDirectory(); }
juce::File home()       { return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})); }
juce::File systemRoot() { return juce::File (juce::SystemStats::getEnvironmentVariable ("MARNHOLT_SYSTEM_ROOT", {})); }

bool runLoopUntil (std::function<bool()> condition, int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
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

juce::File makeRecordingOpener (const juce::File& recordFile)
{
    auto script = sandbox().getChildFile ("record-opener.sh");
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + recordFile.getFullPathName() + "'\n",
                            false, false, "\n");
    script.setExecutePermission (true);
    return script;
}

juce::File appExecutable()
{
    return juce::File (MARNHOLT_APP_EXECUTABLE);
}

AppProcess::AppProcess (const juce::StringArray& extraArguments)
{
    juce::StringArray arguments { appExecutable().getFullPathName() };
    arguments.addArray (extraArguments);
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
        process.waitForProcessToFinish (5000);
    }
}

bool windowIsShown (const juce::String& title)
{
    juce::ChildProcess query;

    if (! query.start (juce::StringArray { "xwininfo", "-root", "-tree" }))
        return false;

    return query.readAllProcessOutput().contains ("\"" + title + "\"");
}
}
