#pragma once

#include "DevServerProcess.h"
#include "TestSupport.h"

#include "app/Config.h"
#include "cloud/MarnetRequest.h"
#include "install/Installer.h"
#include "install/ResponseHandler.h"

#include <gtest/gtest.h>

// Tests of the cloud side run against the real stand-in server on a free port; the API base
// points at it and the lost-login flag starts cleared.
class CloudServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        MarnCloud::kAPI_BASE_PATH = server.apiBase();
        globalLoggedOutFlag = false;
    }

    // The most recent request the server received for path.
    juce::var lastRequestTo (const juce::String& path) const
    {
        juce::var found;
        auto requests = server.receivedRequests();

        if (auto* list = requests.getArray())
            for (auto& r : *list)
                if (r["path"].toString() == path)
                    found = r;

        return found;
    }

    DevServerProcess server;
    const juce::String customer { "demo@example.com" };
    const juce::String staff { "staff@marnholt.example" };
};

// An address where nothing listens: connections are refused at once.
inline juce::String unreachableApiBase() { return "http://127.0.0.1:1/api"; }

// Installs a self-update handler for one test, so that the 403 hook and the staff button
// have something to call.
struct ScopedResponseHandler
{
    ScopedResponseHandler()  { globalResponseHandler = &handler; }
    ~ScopedResponseHandler() { globalResponseHandler = nullptr; }

    ResponseHandler handler { nullptr, Installer::create() };
};
