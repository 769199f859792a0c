/*
 * Two lazily built file loggers share one lock and one file. The free functions send each message
 * to one of them, which stamps it with the time, redacts it and writes it. Every few lines the
 * file is cut back to its newest bytes.
 */
#include "app/GlobalLogger.h"

#include "app/LogRedaction.h"
#include "platform/UserFolders.h"

#include <mutex>

namespace
{
// One lock for both instances: their writes, counters and trims never interleave, so a trim
// cannot drop a line that another thread is writing.
std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

class LogInstance
{
public:
    void create()
    {
        std::lock_guard<std::mutex> lock (logMutex());
        createLocked();
    }

    void log (const juce::String& message)
    {
        // The time stamp and the redaction are built before the lock is taken, so other threads
        // wait only for the write and the trim.
        auto line = GlobalLogger::formatTime (juce::Time::getCurrentTime()) + " "
                  + LogRedaction::redactSecrets (message);

        std::lock_guard<std::mutex> lock (logMutex());

        // The self-update instance is never created up front, and the main one may log before
        // globalLoggerCreate; either one builds its logger here.
        if (logger == nullptr)
            createLocked();

        if (logger == nullptr)
            return;

        logger->logMessage (line);

        // logCount runs from 0 to 24: on the 25th line it is 24, meets linesPerTrim - 1, is reset
        // and the file is trimmed.
        if (logCount++ >= GlobalLogger::linesPerTrim - 1)
        {
            logCount = 0;
            juce::FileLogger::trimFileSize (logger->getLogFile(), GlobalLogger::maxFileBytes);
        }
    }

private:
    void createLocked()
    {
        logger = std::make_unique<juce::FileLogger> (GlobalLogger::logFile(), "ZEL log", GlobalLogger::maxFileBytes);
    }

    std::unique_ptr<juce::FileLogger> logger;
    int logCount = 0;
};

LogInstance& mainInstance()
{
    static LogInstance instance;
    return instance;
}

LogInstance& selfUpdateInstance()
{
    static LogInstance instance;
    return instance;
}
}

void globalLoggerCreate()                               { mainInstance().create(); }
void globalLoggerLog (const juce::String& message)      { mainInstance().log (message); }
void selfUpdateLoggerLog (const juce::String& message)  { selfUpdateInstance().log (message); }

namespace GlobalLogger
{
juce::File logFile()
{
    return UserFolders::logs().getChildFile ("Marnholt").getChildFile ("ZEL.txt");
}

juce::String formatTime (juce::Time time)
{
    return time.toString (true, true, true, false);
}
}
