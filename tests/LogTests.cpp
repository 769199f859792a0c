/*
 * Checks the global logger through the file it writes: the opening block and time stamp on each
 * message, the 12-hour time format, trimming once the file passes its byte limit, two loggers
 * writing from several threads at once, and masking of secrets before text reaches the file. The
 * tests that log call globalLoggerCreate first and then read the whole file back as text. What
 * they check is what lands on disk, including CRLF line ends and lines that carry no stamp.
 */
#include "TestSupport.h"

#include "app/GlobalLogger.h"
#include "app/LogRedaction.h"

#include <gtest/gtest.h>

#include <thread>

TEST (Log, OpeningBlockAndLineForm)
{
    globalLoggerCreate();
    globalLoggerLog ("first line");
    globalLoggerLog ("two\nlines");

    auto file = GlobalLogger::logFile();
    EXPECT_EQ (file.getFullPathName(), TestSupport::home().getFullPathName() + "/Library/Logs/Marnholt/ZEL.txt");

    auto text = file.loadFileAsString();
    // The block starts with a CRLF before the row of stars, so the header begins on a fresh line
    // even when it is appended after earlier content.
    EXPECT_TRUE (text.startsWith ("\r\n**********************************************************\r\nZEL log\r\nLog started: "));

    auto lines = juce::StringArray::fromLines (text);

    // The loop keeps the last match, so if the file already holds an older "first line" entry, the
    // one from this instance is used.
    int at = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith (" first line"))
            at = i;

    ASSERT_GE (at, 0);
    EXPECT_TRUE (lines[at].matchesWildcard ("* * 20* *:??:???m first line", false)) << lines[at];
    EXPECT_TRUE (lines[at + 1].endsWith (" two"));
    EXPECT_EQ (lines[at + 2], "lines") << "only the first line of a message carries the time";
    // Every line, the last one included, ends in CRLF.
    EXPECT_TRUE (text.endsWith ("lines\r\n"));
}

TEST (Log, TimeFormat)
{
    struct Case { int hour, minute, second; const char* expected; };
    // The juce::Time months are zero-based, so the 11 below means December. Hours 0 and 12 both
    // print as 12. The hour has no leading zero, while minutes and seconds always have two digits.
    const Case cases[] = {
        { 0, 30, 5, "6 Dec 2026 12:30:05am" },
        { 12, 30, 5, "6 Dec 2026 12:30:05pm" },
        { 9, 5, 3, "6 Dec 2026 9:05:03am" },
        { 13, 5, 9, "6 Dec 2026 1:05:09pm" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GlobalLogger::formatTime (juce::Time (2026, 11, 6, c.hour, c.minute, c.second, 0, true)),
                   juce::String (c.expected));
}

TEST (Log, EveryTwentyFifthLineTrimsTheFile)
{
    auto file = GlobalLogger::logFile();
    globalLoggerCreate();

    // Grow the file past the limit behind the logger's back; the trim only happens on the
    // 25th line of the instance.
    const auto filler = juce::String::repeatedString ("x", 99) + "\n";
    juce::String big;
    for (int i = 0; i < 10100; ++i)
        big << filler;

    for (int line = 1; line <= 25; ++line)
    {
        if (line == 24)
            file.appendText (big, false, false, nullptr);

        globalLoggerLog ("line " + juce::String (line));

        if (line == 24)
        {
            EXPECT_GT (file.getSize(), GlobalLogger::maxFileBytes) << "no trim before the 25th line";
        }
    }

    // The 25th call trims the file and still leaves its own line at the end.
    EXPECT_LE (file.getSize(), GlobalLogger::maxFileBytes);
    EXPECT_TRUE (file.loadFileAsString().trimEnd().endsWith ("line 25"));
}

TEST (Log, TrimKeepsFilesUpToTheLimit)
{
    struct Case { juce::int64 size; bool trimmed; };

    // The two sizes sit on either side of the limit: a file of exactly maxFileBytes is kept whole,
    // and one byte more gets cut.
    for (auto c : { Case { 1000000, false }, Case { 1000001, true } })
    {
        auto file = TestSupport::sandbox().getChildFile ("trim.txt");
        juce::MemoryBlock data ((size_t) c.size, false);
        std::fill ((char*) data.getData(), (char*) data.getData() + data.getSize(), 'a');
        ((char*) data.getData())[10] = '\n';
        file.replaceWithData (data.getData(), data.getSize());

        juce::FileLogger::trimFileSize (file, GlobalLogger::maxFileBytes);
        // A trim is judged only by the file getting smaller, not by the exact length that remains.
        EXPECT_EQ (file.getSize() < c.size, c.trimmed) << c.size;
    }
}

TEST (Log, ConcurrentWritersLoseNoLine)
{
    globalLoggerCreate();
    std::vector<std::thread> threads;

    // Thread 0 logs through the self-update logger and threads 1 to 3 through the global one, 100
    // lines each, which gives 300 " line " entries and 100 " update " entries in one file.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t]
        {
            for (int i = 0; i < 100; ++i)
            {
                if (t == 0)
                    selfUpdateLoggerLog ("update " + juce::String (i));
                else
                    globalLoggerLog ("writer " + juce::String (t) + " line " + juce::String (i));
            }
        });

    for (auto& thread : threads)
        thread.join();

    auto text = TestSupport::readLog();
    EXPECT_EQ (TestSupport::countOccurrences (text, " line "), 300);
    EXPECT_EQ (TestSupport::countOccurrences (text, " update "), 100);
    EXPECT_EQ (TestSupport::countOccurrences (text, "ZEL log"), 2) << "each instance writes its own opening block";
}

TEST (Log, SecretsAreMasked)
{
    struct Case { const char* line; const char* secret; const char* kept; };
    // Each case names a secret that must disappear and a nearby piece that must stay. The mask
    // reports the length, so "123456" becomes "[hidden: 6 characters]". The cases cover JSON
    // values, XML attributes, query values in plain and percent-encoded form, and a bearer header.
    const Case cases[] = {
        { "raw json for http://h/api/zel/auth: <{\"token\": \"eyJhbGciOi.abc\"}>", "eyJhbGciOi.abc", "raw json for http://h/api/zel/auth: <{\"token\": \"" },
        { "extralog, getSSOAuthURL json = <{\"email\": \"a@b.c\", \"code\": \"123456\"}>", "123456", "\"email\": \"a@b.c\"" },
        { "Sending: <MESSAGE token=\"tok-secret\" version=\"1.2.3\" build=\"4\"/>", "tok-secret", "version=\"1.2.3\" build=\"4\"" },
        { "dumpCommandeLineForDebug:(decoded) zazirazeri://email=a@b.c&code=98765&x=1", "98765", "email=a@b.c&code=" },
        { "dumpCommandeLineForDebug:(anotherInstanceStarted) zazirazeri://email%3Da%40b.c%26code%3D98765", "98765", "zazirazeri://email%3Da%40b.c%26code%3D" },
        { "Authorization: Bearer abc.def", "abc.def", "Authorization: Bearer " },
    };

    for (const auto& c : cases)
    {
        auto redacted = LogRedaction::redactSecrets (c.line);
        EXPECT_FALSE (redacted.contains (c.secret)) << redacted;
        EXPECT_TRUE (redacted.contains (c.kept)) << redacted;
        EXPECT_TRUE (redacted.contains ("[hidden: " + juce::String (juce::String (c.secret).length()) + " characters]")) << redacted;
    }

    // A line with nothing secret in it comes back unchanged.
    EXPECT_EQ (LogRedaction::redactSecrets ("getProducts"), "getProducts");

    // Logging goes through the same masking, so the raw value never reaches the file.
    globalLoggerLog ("raw json for x: <{\"token\": \"secret-token-value\"}>");
    EXPECT_FALSE (TestSupport::readLog().contains ("secret-token-value"));
}
