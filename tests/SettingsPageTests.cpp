#include "CloudTestSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/Config.h"
#include "ui/SettingsPage.h"
#include "ui/Toast.h"

#include <gtest/gtest.h>

namespace
{
// The controller as the panel sees it: every call is recorded as one line of text.
class RecordingDelegate : public SettingsPageDelegate
{
public:
    void logoutPressed() override { calls.add ("logoutPressed"); }
    juce::String getToken() override { return token; }

    void wipePressed (std::vector<Product> products) override
    {
        juce::StringArray titles;

        for (auto& p : products)
            titles.add (p.title);

        calls.add ("wipePressed " + titles.joinIntoString (","));
    }

    void refreshPressed() override { calls.add ("refreshPressed"); }

    std::vector<Product> getProducts() override
    {
        ++productRequests;
        return installed;
    }

    void settingsFinished (bool reload, bool useTestUrl, juce::String testUrl) override
    {
        calls.add ("settingsFinished " + juce::String (reload ? "reload" : "keep") + " " + (useTestUrl ? "test" : "production")
                   + " " + testUrl);
    }

    juce::StringArray calls;
    juce::String token;
    std::vector<Product> installed;
    int productRequests = 0;
};

// The component beneath the panel; counts the clicks that reach it.
struct Controller : public juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};

Product product (const juce::String& title, const juce::String& category = "instrument", const juce::String& parentTitle = {})
{
    Product p;
    p.title = title;
    p.category = category;
    p.parentTitle = parentTitle;
    return p;
}

// A panel over a controller in a window on the desktop, reached with the mouse as a user
// reaches it: through the window's peer, so that what lies on top takes the click.
struct PanelFixture
{
    explicit PanelFixture (int width = 1000, int height = 700)
        : window (width, height)
    {
        controller.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (controller);
        Toast::dropShadowShowing = false;
    }

    SettingsPage& open (bool staff, bool useTestUrl = false, juce::String testUrl = "https://test.example")
    {
        new SettingsPage (&controller, &delegate, &types, staff, useTestUrl, testUrl);
        panel = UiTestSupport::childrenOfType<SettingsPage> (controller).getLast();
        return *panel;
    }

    void click (juce::Component& target)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto where = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();

        for (auto buttons : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    // The message box the panel shows, if any.
    Toast* box() const
    {
        auto boxes = panel != nullptr ? UiTestSupport::childrenOfType<Toast> (*panel) : juce::Array<Toast*>();
        return boxes.isEmpty() ? nullptr : boxes.getLast();
    }

    // True once the panel has been deleted; it hides at once and goes from the message loop.
    bool closes()
    {
        return panel != nullptr && ! panel->isVisible() && TestSupport::runLoopUntil ([this] { return panel == nullptr; }, 2000);
    }

    UiTestSupport::Window window;
    Controller controller;
    RecordingDelegate delegate;
    TypeManager types = TypeManager::withDefaults();
    juce::Component::SafePointer<SettingsPage> panel;
};
}

// "Done" and "Logout" refuse while no format is on, and show the info box once after a
// change; the format switches act on the controller's settings at the click.
TEST (SettingsPage, FormatSwitchesAndTheClosingChecks)
{
    const auto devServer = Config::developmentServer();

    struct Case
    {
        std::vector<bool> active;   // the formats on at the start: AAX, AU, VST, VST3
        juce::StringArray steps;    // a format's name clicks its tick box; "OK" answers the box
        juce::StringArray boxes;    // titles of the boxes shown, in order
        juce::String call;          // the one call to the controller; empty: the panel stays
        std::vector<bool> activeAfter;
    };

    const Case cases[] = {
        { { true, true, true, true }, { "Done" }, {}, "settingsFinished keep production " + devServer, { true, true, true, true } },
        { { true, true, true, true }, { "AAX", "Done", "OK", "Done" }, { "Info about plugins" },
          "settingsFinished reload production " + devServer, { false, true, true, true } },
        { { true, true, true, true }, { "VST", "Logout", "OK", "Logout" }, { "Info about plugins" }, "logoutPressed", { true, true, false, true } },
        // Clicked back to where it was: still a change, still the info box.
        { { true, false, true, true }, { "AU", "AU", "Done", "OK", "Done" }, { "Info about plugins" },
          "settingsFinished reload production " + devServer, { true, false, true, true } },
        // The info box comes once per panel, whichever button showed it.
        { { true, true, true, true }, { "VST3", "Logout", "OK", "Done" }, { "Info about plugins" },
          "settingsFinished reload production " + devServer, { true, true, true, false } },
        { { false, false, false, false }, { "Done", "OK", "Logout", "OK" }, { "Plugin types", "Plugin types" }, {}, { false, false, false, false } },
        { { true, false, false, false }, { "AAX", "Done", "OK", "VST", "Done", "OK", "Done" },
          { "Plugin types", "Info about plugins" }, "settingsFinished reload production " + devServer, { false, false, true, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps.joinIntoString (" "));
        PanelFixture fixture;

        for (int i = 0; i < numPlugInFormats; ++i)
            fixture.types.active[i] = c.active[(size_t) i];

        auto& panel = fixture.open (false);
        juce::StringArray boxes;

        for (auto& step : c.steps)
        {
            ASSERT_NE (fixture.panel.getComponent(), nullptr) << step;

            if (step == "OK")
            {
                auto* box = fixture.box();
                ASSERT_NE (box, nullptr);
                boxes.add (box->title);
                fixture.click (*box->button1);
                TestSupport::runLoopFor (20);
            }
            else if (step == "Done" || step == "Logout")
            {
                fixture.click (step == "Done" ? panel.doneButton : panel.logoutButton);
            }
            else
            {
                for (int i = 0; i < numPlugInFormats; ++i)
                    if (getPlugInTargetDisplayName (plugInTargetAt (i)) == step)
                        fixture.click (*panel.formatToggles[(size_t) i]);
            }
        }

        EXPECT_EQ (boxes, c.boxes);
        EXPECT_EQ (fixture.delegate.calls, c.call.isEmpty() ? juce::StringArray() : juce::StringArray { c.call });
        EXPECT_EQ (fixture.closes(), c.call.isNotEmpty());

        for (int i = 0; i < numPlugInFormats; ++i)
            EXPECT_EQ (fixture.types.active[i], c.activeAfter[(size_t) i]) << i;
    }
}

// The opener reads the panel's settings, writes none, and gives staff accounts (any letter
// case of the staff domain) the test-server controls.
TEST (SettingsPage, OpenerReadsTheSettingsAndShowsStaffControlsOnlyToStaff)
{
    const auto domain = Config::staffEmailDomain();

    struct Case
    {
        juce::StringPairArray settings;
        bool staff;
        juce::String address;   // in the staff address field
        bool useTestUrl;
    };

    auto settingsOf = [] (std::initializer_list<std::pair<const char*, juce::String>> values)
    {
        juce::StringPairArray pairs;

        for (auto& v : values)
            pairs.set (v.first, v.second);

        return pairs;
    };

    const Case cases[] = {
        { settingsOf ({}), false, {}, false },
        { settingsOf ({ { "email", "someone@example.com" }, { "vst2folder", "/x" } }), false, {}, false },
        { settingsOf ({ { "email", "someone@" + domain } }), true, Config::developmentServer(), false },
        { settingsOf ({ { "email", "Someone@" + domain.toUpperCase() }, { "useTestUrl", "1" }, { "testUrl", "https://t.example" } }),
          true, "https://t.example", true },
        { settingsOf ({ { "email", "someone@" + domain + ".org" } }), false, {}, false },
        { settingsOf ({ { "email", domain + "@example.com" } }), false, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.settings.getDescription());
        PanelFixture fixture;
        fixture.types.active[1] = false;

        const auto file = TestSupport::sandbox().getChildFile ("settings.settings");
        file.deleteFile();
        {
            juce::PropertiesFile settings (file, {});

            for (auto& key : c.settings.getAllKeys())
                settings.setValue (key, c.settings[key]);
        }

        juce::PropertiesFile settings (file, {});
        const auto before = file.loadFileAsString();
        SettingsPage::openFromSettings (&fixture.controller, &fixture.delegate, &fixture.types, settings);

        ASSERT_EQ (UiTestSupport::childrenOfType<SettingsPage> (fixture.controller).size(), 1);
        auto& panel = *UiTestSupport::childrenOfType<SettingsPage> (fixture.controller).getFirst();
        fixture.panel = &panel;

        EXPECT_TRUE (TestSupport::readLog().contains ("start settings menu, vst2folder: <" + c.settings["vst2folder"] + ">"));
        EXPECT_EQ (panel.isStaff, c.staff);
        EXPECT_EQ (panel.panelHeight, c.staff ? 410.0f : 350.0f);
        EXPECT_EQ (panel.updateZELButton != nullptr, c.staff);
        EXPECT_EQ (panel.pathEdit.isShowing(), c.staff);
        EXPECT_EQ (panel.useTestUrlToggle.isShowing(), c.staff);
        EXPECT_EQ (panel.pathEdit.getText(), c.address);
        EXPECT_EQ (panel.useTestUrlToggle.getToggleState(), c.useTestUrl);
        EXPECT_EQ (panel.getBounds(), fixture.controller.getLocalBounds());
        EXPECT_EQ (fixture.controller.getComponentAt (10, 10), &panel) << "the panel takes the clicks";

        // Opening changes no setting: the format boxes show the controller's switches.
        for (int i = 0; i < numPlugInFormats; ++i)
            EXPECT_EQ (panel.formatToggles[(size_t) i]->getToggleState(), i != 1) << i;

        settings.saveIfNeeded();
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_FALSE (fixture.types.active[1]);
    }
}

// The test-server address and switch reach the controller only through "Done"; an empty
// address becomes the development server's.
TEST (SettingsPage, DoneHandsOverTheTestServer)
{
    const auto devServer = Config::developmentServer();

    struct Case
    {
        bool staff;
        juce::String typed;       // replaces the field's text; "-" leaves it
        bool switchClicked;
        juce::String call;
    };

    const Case cases[] = {
        { true, "-", false, "settingsFinished keep production https://test.example" },
        { true, "https://other.example", true, "settingsFinished keep test https://other.example" },
        { true, "", false, "settingsFinished keep production " + devServer },
        { false, "-", false, "settingsFinished keep production " + devServer },   // the field is never filled for others
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        PanelFixture fixture;
        auto& panel = fixture.open (c.staff);

        if (c.typed != "-")
            panel.pathEdit.setText (c.typed, false);

        if (c.switchClicked)
            fixture.click (panel.useTestUrlToggle);

        fixture.click (panel.doneButton);
        EXPECT_EQ (fixture.delegate.calls, juce::StringArray { c.call });
        EXPECT_TRUE (fixture.closes());
    }

    // The return key in an empty field refills it and lets go of the focus; nothing is handed over.
    PanelFixture fixture;
    auto& panel = fixture.open (true);
    panel.pathEdit.grabKeyboardFocus();
    ASSERT_TRUE (panel.pathEdit.hasKeyboardFocus (false));
    panel.pathEdit.setText ({}, false);
    ASSERT_TRUE (panel.pathEdit.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    // The editor posts its return key.
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return panel.pathEdit.getText() == devServer; }, 2000));
    EXPECT_EQ (panel.testUrl, devServer);
    EXPECT_FALSE (panel.pathEdit.hasKeyboardFocus (false));
    EXPECT_TRUE (fixture.delegate.calls.isEmpty());
}

// Where everything lies in a 1000 x 700 controller, for customers and staff, and how the
// card follows the controller's size.
TEST (SettingsPage, LayoutInAThousandBySevenHundredController)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        bool staff;
        std::vector<std::pair<const char*, R>> bounds;
    };

    const Case cases[] = {
        { false, { { "refresh", { 592, 191, 25, 25 } }, { "logout", { 645, 191, 86, 25 } },
                   { "install", { 275, 231, 86, 24 } }, { "uninstall", { 378, 231, 86, 24 } },
                   { "done", { 645, 482, 86, 24 } }, { "wipe", { 275, 482, 86, 24 } }, { "popup", { 255, 314, 490, 165 } },
                   { "AAX", { 288, 321, 25, 25 } }, { "AU", { 458, 321, 25, 25 } },
                   { "VST", { 288, 361, 25, 25 } }, { "VST3", { 458, 361, 25, 25 } } } },
        { true, { { "refresh", { 592, 161, 25, 25 } }, { "logout", { 645, 161, 86, 25 } }, { "update", { 645, 259, 86, 25 } },
                  { "install", { 275, 261, 86, 24 } }, { "uninstall", { 378, 261, 86, 24 } },
                  { "done", { 645, 512, 86, 24 } }, { "wipe", { 275, 512, 86, 24 } }, { "popup", { 255, 344, 490, 165 } },
                  { "AAX", { 288, 351, 25, 25 } }, { "VST3", { 458, 391, 25, 25 } },
                  { "address", { 328, 205, 297, 22 } }, { "switch", { 292, 205, 25, 25 } } } },
    };

    for (const auto& c : cases)
    {
        PanelFixture fixture;
        auto& panel = fixture.open (c.staff);

        const std::map<juce::String, juce::Component*> controls {
            { "refresh", &panel.refreshButton }, { "logout", &panel.logoutButton }, { "update", panel.updateZELButton.get() },
            { "install", &panel.installTabButton }, { "uninstall", &panel.uninstallTabButton },
            { "done", &panel.doneButton }, { "wipe", &panel.wipeButton }, { "popup", &panel.selectPluginsPopup },
            { "AAX", panel.formatToggles[0].get() }, { "AU", panel.formatToggles[1].get() },
            { "VST", panel.formatToggles[2].get() }, { "VST3", panel.formatToggles[3].get() },
            { "address", &panel.pathEdit }, { "switch", &panel.useTestUrlToggle } };

        for (auto& [name, expected] : c.bounds)
            EXPECT_EQ (controls.at (name)->getBounds(), expected) << name << " staff " << (int) c.staff;
    }

    // The underline has its gap under the selected tab; the arrow leaves that tab's middle.
    PanelFixture fixture;
    fixture.delegate.installed = { product ("Quor") };
    auto& panel = fixture.open (false);

    struct Pixel { bool uninstallTab; juce::Point<int> at; juce::uint32 colour; };
    const Pixel pixels[] = {
        { false, { 400, 273 }, 0xff7b8a90 }, { false, { 729, 273 }, 0xff7b8a90 }, { false, { 300, 273 }, 0xff091c2a },
        { false, { 318, 260 }, 0xff0196ff }, { false, { 318, 270 }, 0xff0196ff },
        { true, { 300, 273 }, 0xff7b8a90 }, { true, { 400, 273 }, 0xff091c2a }, { true, { 500, 273 }, 0xff7b8a90 },
        { true, { 421, 260 }, 0xfff54c4c },
    };

    for (const auto& p : pixels)
    {
        fixture.click (p.uninstallTab ? static_cast<juce::Component&> (panel.uninstallTabButton) : panel.installTabButton);
        EXPECT_EQ (UiTestSupport::pixelOf (panel, p.at), juce::Colour (p.colour)) << p.at.toString();
    }

    // The card follows the controller's size.
    fixture.controller.setSize (820, 600);
    EXPECT_EQ (panel.getBounds(), R (0, 0, 820, 600));
    EXPECT_EQ (panel.refreshButton.getBounds(), R (502, 141, 25, 25));
}

// Each visit of "Uninstall" asks for the installed products, lists them all ticked, and
// "Wipe" hands over the ticked ones and closes the panel.
TEST (SettingsPage, UninstallListAndWipe)
{
    const std::vector<Product> installed { product ("Big Organ 2"), product ("Church Pipes", "extension", "Big Organ 2"),
                                           product ("Quor", "effect", "Big Organ 2") };

    struct Case
    {
        std::vector<Product> installed;
        std::vector<int> untick;
        juce::String call;
    };

    const Case cases[] = {
        { installed, {}, "wipePressed Big Organ 2,Church Pipes,Quor" },
        { installed, { 1 }, "wipePressed Big Organ 2,Quor" },
        { installed, { 0, 1, 2 }, "wipePressed " },
        { {}, {}, "wipePressed " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        PanelFixture fixture;
        fixture.delegate.installed = c.installed;
        auto& panel = fixture.open (false);
        auto& popup = panel.selectPluginsPopup;

        EXPECT_EQ (popup.getParentComponent(), nullptr);
        EXPECT_FALSE (panel.wipeButton.isVisible());

        fixture.click (panel.uninstallTabButton);
        fixture.click (panel.installTabButton);
        EXPECT_EQ (popup.getParentComponent(), nullptr);
        EXPECT_FALSE (panel.wipeButton.isVisible());

        if (! c.installed.empty())
            popup.toggles[0]->setToggleState (false, juce::dontSendNotification);

        fixture.click (panel.uninstallTabButton);
        EXPECT_EQ (fixture.delegate.productRequests, 2);
        EXPECT_EQ (panel.getChildren().getLast(), &popup);
        EXPECT_TRUE (panel.wipeButton.isShowing());
        ASSERT_EQ (popup.toggles.size(), c.installed.size());
        EXPECT_EQ (popup.list.getHeight(), SelectPluginsPopup::listHeight ((int) c.installed.size()));

        for (auto& toggle : popup.toggles)
            EXPECT_TRUE (toggle->getToggleState()) << "every row starts ticked again";

        for (auto i : c.untick)
            fixture.click (*popup.toggles[(size_t) i]);

        fixture.click (panel.wipeButton);
        EXPECT_EQ (fixture.delegate.calls, juce::StringArray { c.call });
        EXPECT_TRUE (fixture.closes());
    }
}

TEST (SettingsPage, UninstallRowsLieTwoARow)
{
    using R = juce::Rectangle<int>;
    PanelFixture fixture;
    fixture.delegate.installed = { product ("Big Organ 2"), product ("Church Pipes", "extension", "Big Organ 2"),
                                   product ("Quor", "effect", "Big Organ 2") };
    auto& panel = fixture.open (false);
    fixture.click (panel.uninstallTabButton);
    auto& popup = panel.selectPluginsPopup;

    struct Row { R box; juce::String text; };
    const Row rows[] = {
        { { 25, 0, 25, 25 }, "Big Organ 2" },
        { { 235, 0, 25, 25 }, "Church Pipes (Big Organ 2)" },
        { { 25, 27, 25, 25 }, "Quor" },   // a parent title alone makes no expansion
    };

    ASSERT_EQ (popup.toggles.size(), std::size (rows));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        EXPECT_EQ (popup.toggles[i]->getBounds(), rows[i].box) << i;
        EXPECT_EQ (popup.labels[i]->getBounds(), rows[i].box.withX (rows[i].box.getX() + 25).withWidth (180)) << i;
        EXPECT_EQ (popup.labels[i]->getText(), rows[i].text) << i;
    }

    EXPECT_EQ (popup.list.getBounds(), R (0, 0, 470, 67));
    EXPECT_EQ (popup.viewport.getBounds(), R (5, 0, 480, 165));
}

// The buttons that end the panel, clicked twice in a row with the mouse: one call, the panel
// hidden at once and deleted from the message loop; the second click reaches the controller.
TEST (SettingsPage, ClosingButtonsActOnceAndThePanelGoes)
{
    struct Case
    {
        const char* button;
        juce::String call;
        juce::String logLine;
    };

    const Case cases[] = {
        { "done", "settingsFinished keep production " + Config::developmentServer(), {} },
        { "logout", "logoutPressed", {} },
        { "refresh", "refreshPressed", "refreshButton" },
        { "wipe", "wipePressed Quor", "Do Wipe pressed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        PanelFixture fixture;
        fixture.delegate.installed = { product ("Quor") };
        auto& panel = fixture.open (false);

        // The refresh button ends the panel even with every format off.
        if (juce::String (c.button) == "refresh")
            for (auto& toggle : panel.formatToggles)
                fixture.click (*toggle);

        fixture.click (panel.uninstallTabButton);

        const std::map<juce::String, juce::Component*> buttons {
            { "done", &panel.doneButton }, { "logout", &panel.logoutButton },
            { "refresh", &panel.refreshButton }, { "wipe", &panel.wipeButton } };
        auto& button = *buttons.at (c.button);

        fixture.click (button);
        EXPECT_FALSE (panel.isVisible());
        fixture.click (button);
        UiTestSupport::click (button);   // even straight at the button, it does nothing more

        EXPECT_EQ (fixture.delegate.calls, juce::StringArray { c.call });
        EXPECT_EQ (fixture.controller.clicks, 1);
        EXPECT_TRUE (fixture.closes());
        EXPECT_TRUE (c.logLine.isEmpty() || TestSupport::readLog().contains (c.logLine));

        if (juce::String (c.button) == "refresh")
        {
            for (int i = 0; i < numPlugInFormats; ++i)
                EXPECT_FALSE (fixture.types.active[i]) << "the switches stay where they were set";
        }
    }
}

// A panel whose controller goes first goes with it, also between its last click and its
// deletion, and so does the box it shows.
TEST (SettingsPage, PanelGoesWithItsController)
{
    for (bool clicked : { false, true })
    {
        juce::Component::SafePointer<SettingsPage> panel;
        juce::Component::SafePointer<Toast> box;

        {
            PanelFixture fixture;
            panel = &fixture.open (false);
            fixture.click (*panel->formatToggles[0]);
            fixture.click (panel->doneButton);
            box = fixture.box();
            ASSERT_NE (box.getComponent(), nullptr);

            if (clicked)
            {
                fixture.click (*box->button1);
                fixture.click (panel->doneButton);
                EXPECT_FALSE (panel->isVisible());
            }
        }

        EXPECT_EQ (panel.getComponent(), nullptr);
        EXPECT_EQ (box.getComponent(), nullptr);
        TestSupport::runLoopFor (50);
    }
}

using SettingsPageServerTest = CloudServerTest;

// "Update ZEL" asks the server for the newest internal build and starts the self-update
// with it; a failed request leaves the panel open.
TEST_F (SettingsPageServerTest, UpdateZelStartsTheSelfUpdateWithTheServersBuild)
{
    struct Case
    {
        juce::String fault;
        juce::String account;
        bool starts;
    };

    const Case cases[] = {
        { {}, staff, true },
        { "kind=status&value=500&path=/api/zel/getLatestInternalZEL&count=1", staff, false },
        { {}, customer, false },   // staff only: 403 without an address
    };

    // What the server offers staff; the panel must hand exactly this to the self-update.
    const auto offer = MarnetRequest::performSynchronous (juce::URL (server.apiBase() + "/zel/getLatestInternalZEL"),
                                                          MarnetRequest::Method::get, MarnetRequest::ContentType::none,
                                                          10000, server.tokenFor (staff)).json;
    ASSERT_TRUE (offer["url"].toString().isNotEmpty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault + c.account);
        ScopedResponseHandler updates;

        if (c.fault.isNotEmpty())
        {
            ASSERT_TRUE (server.addFault (c.fault));
        }

        PanelFixture fixture;
        fixture.delegate.token = server.tokenFor (c.account);
        auto& panel = fixture.open (true);
        const auto logBefore = TestSupport::readLog();

        fixture.click (*panel.updateZELButton);
        const auto log = TestSupport::readLog().substring (logBefore.length());

        EXPECT_TRUE (log.contains ("updateZELButton pressed"));
        EXPECT_EQ (updates.handler.busy.load(), c.starts);
        EXPECT_EQ (log.contains ("getLatestInternalZELInfo failed"), ! c.starts);

        if (c.starts)
        {
            for (auto field : { "url", "version", "build" })
                EXPECT_TRUE (log.contains (juce::String (field) + " = " + offer[field].toString() + "\r\n")) << field;

            EXPECT_TRUE (fixture.closes());

            // A second panel's start while the update runs is refused, and the panel closes.
            auto& second = fixture.open (true);
            fixture.click (*second.updateZELButton);
            EXPECT_TRUE (TestSupport::readLog().contains ("updateZel: an update is already running"));
            EXPECT_TRUE (fixture.closes());
        }
        else
        {
            EXPECT_TRUE (panel.isVisible());
            EXPECT_EQ (fixture.box(), nullptr);
        }
    }
}
