/*
 * Builds a full controller inside an 820 by 600 test window, against a local test server and the
 * helper tool, and gives tests probes into its state. SetUp points the settings at the server
 * before any start. start always tears down the previous controller first, so a test may call it
 * repeatedly. The probes read pages, toasts and the server's request log without driving the
 * controller's logic.
 */
#pragma once

#include "DevServerProcess.h"
#include "HelperToolSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/MainComponent.h"
#include "cloud/MarnetRequest.h"
#include "ui/LoginPage.h"
#include "ui/ProductsPage.h"
#include "ui/Toast.h"

#include <gtest/gtest.h>

// The controller against the real stand-in cloud and the real helper tool, in the test's
// sandbox. The settings point the API base at the test's server through the test-server
// switch, the application's own way of choosing another server.
struct ControllerFixture : public ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        globalLoggedOutFlag = false;
        writeSettings ({ { "useTestUrl", true }, { "testUrl", server.baseUrl() } });
    }

    void TearDown() override
    {
        stop();
    }

    // The controller is destroyed before the window that holds it, so it is removed while its
    // parent still exists.
    void stop()
    {
        controller = nullptr;
        window = nullptr;
    }

    static void writeSettings (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        TestSupport::writeSettings (values);
    }

    static juce::String savedValue (const juce::String& key)
    {
        return TestSupport::savedValue (key);
    }

    MainComponent& start (juce::String token = {}, juce::String version = {}, juce::String build = {})
    {
        stop();
        window = std::make_unique<UiTestSupport::Window> (820, 600);
        controller = std::make_unique<MainComponent>();
        controller->initialize (token, version, build);
        window->addAndMakeVisible (*controller);
        return *controller;
    }

    bool showing (int pageIndex) const
    {
        // Pages that are not shown are detached, so being a child of the controller is what marks
        // a page as the current one.
        return controller->pages[(size_t) pageIndex]->getParentComponent() == controller.get();
    }

    Toast* findToast() const
    {
        for (auto* child : controller->getChildren())
            if (auto* toast = dynamic_cast<Toast*> (child); toast != nullptr && toast->isVisible())
                return toast;

        return nullptr;
    }

    bool productsLoaded() const
    {
        return ! controller->busy && ! controller->getProductsPage()->products.empty();
    }

    int requestsTo (const juce::String& path) const
    {
        int count = 0;

        // Spaces on both sides match the path as a whole word of a "METHOD /path status" line, so
        // "/api/zel/resources" does not count requests to "/api/zel/resources/macos".
        for (const auto& line : server.requestLog())
            if (line.contains (" " + path + " "))
                ++count;

        return count;
    }

    void loginWithPassword (const juce::String& email, const juce::String& password)
    {
        auto* page = controller->getLoginPage();
        page->emailEditor.setText (email);
        page->passwordEditor.setText (password);
        page->tryLogin();
    }

    DevServerProcess server;
    HelperToolSupport::ScopedHelper helper { false };
    std::unique_ptr<UiTestSupport::Window> window;
    std::unique_ptr<MainComponent> controller;
};
