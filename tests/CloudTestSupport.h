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
