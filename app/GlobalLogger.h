#pragma once

#include <juce_core/juce_core.h>

// The application's log: ~/Library/Logs/Marnholt/ZEL.txt. Every line is the local date and
// time ("6 Dec 2026 1:05:09pm"), a blank and the message. There are no levels.
//
// Two instances write the file: the main one, used everywhere, and one of the self-update
// code. Each opens the file with its own welcome block and keeps its own line counter; every
// 25th line of an instance trims the file to its last 1,000,000 bytes. Secrets (tokens,
// passwords, one-time codes) never reach the file in clear.

void globalLoggerCreate();
void globalLoggerLog (const juce::String& message);

// The self-update code's own instance; it creates its logger on its first line.
void selfUpdateLoggerLog (const juce::String& message);

namespace GlobalLogger
{
juce::File logFile();
juce::String formatTime (juce::Time time);

constexpr juce::int64 maxFileBytes = 1000000;
constexpr int linesPerTrim = 25;
}
