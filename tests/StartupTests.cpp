/*
 * Checks three startup paths of the application: which command lines make a relaunch worker attach
 * to an existing pipe, how a received login handover string is split into e-mail and code, and
 * that relaunch messages survive a round trip through a memory block. Each test runs a table of
 * cases through the application's own functions and prints the failing input next to the
 * expectation.
 */
#include "TestSupport.h"

#include "app/AppUpdateDemoWorkerProcess.h"
#include "app/Main.h"
#include "app/RelaunchMessages.h"

#include <gtest/gtest.h>

TEST (Startup, WorkerCommandLine)
{
    // A pipe that the old process would have made; the worker only ever opens it.
    const juce::String pipeName ("p1f2e3d");
    juce::NamedPipe pipe;
    // The pipe must exist before the cases run, because the accepted cases expect the worker to
    // open it; false lets the call succeed even when a pipe of that name already exists.
    ASSERT_TRUE (pipe.createNewPipe (pipeName, false));

    struct Case { juce::String commandLine; bool worker; };
    // The table expects the prefix to match case-sensitively and with two dashes, leading spaces
    // to be skipped, later arguments to be ignored, and an empty name or the name of a pipe never
    // created ("pmissing") to fail.
    const Case cases[] = {
        { "--demoUID:" + pipeName, true },
        { "--demoUID:" + pipeName + " --further-argument", true },
        { "   --demoUID:" + pipeName, true },
        { "--demoUID:", false },
        { "--demoUID: ", false },
        { "--DEMOUID:" + pipeName, false },
        { "-demoUID:" + pipeName, false },
        { "--demoUID:pmissing", false },
        { "zazirazeri://email=a@b.c&code=1", false },
    };

    for (const auto& c : cases)
    {
        // A fresh worker for each case, so a connection made in one case cannot carry into the
        // next; 2000 is the time in milliseconds it may take to connect.
        AppUpdateDemoWorkerProcess worker (nullptr);
        EXPECT_EQ (worker.initialiseFromCommandLine (c.commandLine, RelaunchMessages::uniqueId, 2000), c.worker)
            << c.commandLine;
    }
}

TEST (Startup, LoginHandoverIsTakenApart)
{
    struct Case { const char* received; bool accepted; const char* email; const char* code; };
    // The table expects %40 to become @ and + to become a space, the code to take everything after
    // "&code=" including later ampersands, a missing code to be accepted as empty, and the scheme
    // to match case-sensitively; refused input leaves both outputs empty.
    const Case cases[] = {
        { "zazirazeri://email=a@b.c&code=123", true, "a@b.c", "123" },
        { "zazirazeri://email=a%40b.c&code=123", true, "a@b.c", "123" },
        { "zazirazeri://email=first+last@b.c&code=9", true, "first last@b.c", "9" },
        { "zazirazeri://email=a@b.c", true, "a@b.c", "" },
        { "zazirazeri://email=a@b.c&code=123&next=1", true, "a@b.c", "123&next=1" },
        { "zazirazeri://email=&code=5", true, "", "5" },
        { "ZAZIRAZERI://email=a@b.c&code=123", false, "", "" },
        { "\"zazirazeri://email=a b@c.d&code=1\"", false, "", "" },
        { "/home/user/some file.txt", false, "", "" },
    };

    for (const auto& c : cases)
    {
        juce::String email, code;
        // The parser is given the already unescaped text, so the escaped cases test
        // removeEscapeChars and the parser together.
        auto decoded = juce::URL::removeEscapeChars (c.received);
        EXPECT_EQ (MarnetApplication::parseLoginHandover (decoded, email, code), c.accepted) << c.received;
        EXPECT_EQ (email, juce::String (c.email)) << c.received;
        EXPECT_EQ (code, juce::String (c.code)) << c.received;
    }
}

TEST (Startup, RelaunchMessagesRoundTrip)
{
    // The type MESSAGE and the token, version and build properties must come back exactly as they
    // were given.
    auto message = RelaunchMessages::fromBlock (RelaunchMessages::toBlock (RelaunchMessages::message ("t", "", "7")));
    EXPECT_EQ (message.getType().toString(), "MESSAGE");
    EXPECT_EQ (message.getProperty ("token").toString(), "t");
    EXPECT_EQ (message.getProperty ("version").toString(), "");
    EXPECT_EQ (message.getProperty ("build").toString(), "7");

    // The reply becomes one self-closing element, and an invalid tree becomes an empty string
    // rather than markup.
    EXPECT_EQ (valueTreeToString (RelaunchMessages::reply()), "<REPLY tokenreceived=\"OK\"/>");
    EXPECT_EQ (valueTreeToString (juce::ValueTree()), "");
}
