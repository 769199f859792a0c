/*
 * Drives the login page inside a fixture that puts it in a window and records every onLogin call.
 * The tests cover field checks and their red error marks, the staff-only test-server controls that
 * follow the typed e-mail domain, the buttons and sign-up link that open web pages, focus order
 * under the return key, and a layout that stays fixed as the window grows. The checks run when the
 * login button or return key is used. onLogin is reached only when both fields pass, and it gets
 * the fields' text unchanged. The tests read the page's public members directly: editors, buttons,
 * flags and the link's hot zone.
 */
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/Config.h"
#include "ui/LoginPage.h"

#include <gtest/gtest.h>

namespace
{
// One recorded onLogin call, holding the four values the page passed.
struct Attempt
{
    juce::String email, password;
    bool useTestUrl = false;
    juce::String testUrl;
};

// The error flag lives on the editor's look-and-feel, so an editor with any other look-and-feel
// counts as unmarked.
bool hasErrorMark (juce::TextEditor& editor)
{
    auto* look = dynamic_cast<LoginPage::TextEditorLookAndFeel*> (&editor.getLookAndFeel());
    return look != nullptr && look->hasError;
}

// A login page as the controller holds it: full window, header hidden, onLogin recording.
struct LoginFixture
{
    // The three arguments go straight to the page constructor as the prefilled e-mail, the toggle
    // state and the test-server address.
    explicit LoginFixture (juce::String email = {}, bool useTestUrl = false, juce::String testUrl = "https://test.example")
        : page (email, useTestUrl, testUrl)
    {
        page.header.setVisible (false);
        page.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (page);
        // The lambda captures this, so the fixture has to stay where it is for as long as the page
        // can call it.
        page.onLogin = [this] (const juce::String& e, juce::String p, bool use, juce::String url)
        {
            attempts.push_back ({ e, p, use, url });
        };
    }

    // Types into an editor as a user does, one character at a time, and lets the editor's
    // change notifications arrive.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        for (auto character : text)
        {
            editor.insertTextAtCaret (juce::String::charToString (character));
            // The loop runs for 5 ms after each character, so the editor's asynchronous change
            // callbacks are handled before the next one is typed.
            TestSupport::runLoopFor (5);
        }
    }

    juce::String staffEmail() const { return "someone@" + Config::staffEmailDomain(); }

    UiTestSupport::Window window { 820, 600 };
    LoginPage page;
    std::vector<Attempt> attempts;
};
}

TEST (LoginPage, FieldsAreCheckedBeforeTheControllerIsCalled)
{
    struct Case { juce::String email, password; bool emailMarked, passwordMarked, called; };
    // The cases pin down the rules. An e-mail needs both "@" and "." in any order, so ".@" passes.
    // A password needs at least four characters, counted as characters and not as UTF-8 bytes.
    // Both marks can appear in one attempt. Accepted values reach onLogin with their surrounding
    // spaces intact.
    const Case cases[] = {
        { "user@example.com", "secret",               false, false, true },
        { "user@example",     "secret",               true,  false, false },  // "@" without "."
        { ".@",               "secret",               false, false, true },   // neither order nor parts count
        { "",                 "secret",               true,  false, false },
        { "user@example.com", "abc",                  false, true,  false },
        { "userexample",      "abc",                  true,  true,  false },  // both marked in one attempt
        { "user@example.com", juce::String::fromUTF8 ("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f"), false, false, true },  // 4 characters
        { "user@example.com", juce::String::fromUTF8 ("\xc3\xa4\xc3\xb6\xc3\xbc"),         false, true,  false }, // 6 bytes, 3 characters
        { " user@example.com ", " pw  ",              false, false, true },   // passed as typed
    };

    for (const auto& c : cases)
    {
        LoginFixture login;
        // Passing false skips the editor's change notification, so only the click below sets off
        // the check.
        login.page.emailEditor.setText (c.email, false);
        login.page.passwordEditor.setText (c.password, false);

        UiTestSupport::click (login.page.loginButton);

        EXPECT_EQ (hasErrorMark (login.page.emailEditor), c.emailMarked) << c.email << " / " << c.password;
        EXPECT_EQ (hasErrorMark (login.page.passwordEditor), c.passwordMarked) << c.email << " / " << c.password;
        // This is an ASSERT so that the attempts[0] reads below never index an empty vector.
        ASSERT_EQ (login.attempts.size(), c.called ? 1u : 0u) << c.email << " / " << c.password;

        if (c.called)
        {
            EXPECT_EQ (login.attempts[0].email, c.email);
            EXPECT_EQ (login.attempts[0].password, c.password);
        }

        // The mark is drawn as a red outline.
        const auto edge = UiTestSupport::pixelOf (login.page.emailEditor, { 1, 16 });
        EXPECT_EQ (edge == juce::Colour (0xffe01010), c.emailMarked) << edge.toString();
    }
}

TEST (LoginPage, MarksStayUntilTheEmailFieldIsEntered)
{
    LoginFixture login;
    login.page.emailEditor.setText ("nobody", false);
    login.page.passwordEditor.setText ("ab", false);
    // The return key in the password field runs the same check as the button. Both fields fail
    // here: "nobody" has no "@", and "ab" is two characters.
    login.page.passwordEditor.onReturnKey();

    login.page.passwordEditor.grabKeyboardFocus();
    // Typing into the password field, even up to a valid length, leaves both marks in place.
    LoginFixture::type (login.page.passwordEditor, "cdef");
    EXPECT_TRUE (hasErrorMark (login.page.emailEditor));
    EXPECT_TRUE (hasErrorMark (login.page.passwordEditor));

    // Focus moving into the e-mail field clears both marks at once.
    login.page.emailEditor.grabKeyboardFocus();
    ASSERT_TRUE (login.page.emailEditor.hasKeyboardFocus (false));
    EXPECT_FALSE (hasErrorMark (login.page.emailEditor));
    EXPECT_FALSE (hasErrorMark (login.page.passwordEditor));
}

// The test-server values travel with every login, shown or not.
TEST (LoginPage, LoginCarriesTheTestServerValues)
{
    // The trailing space in the address shows that the test URL is passed on without trimming.
    LoginFixture login ({}, true, "https://test.example ");
    login.page.emailEditor.setText ("user@example.com", false);
    login.page.passwordEditor.setText ("secret", false);
    UiTestSupport::click (login.page.loginButton);

    ASSERT_EQ (login.attempts.size(), 1u);
    EXPECT_TRUE (login.attempts[0].useTestUrl);
    EXPECT_EQ (login.attempts[0].testUrl, "https://test.example ");
}

TEST (LoginPage, StaffControlsFollowTheTypedAddress)
{
    const auto domain = Config::staffEmailDomain();

    struct Case { juce::String email; bool staff; };
    // The check compares the text after the "@" with the staff domain, ignoring case. An empty
    // part before the "@" still counts. A longer host, an extra ".org", or the domain without any
    // "@" does not.
    const Case cases[] = {
        { "someone@" + domain, true },
        { "someone@" + domain.toUpperCase(), true },
        { "@" + domain, true },
        { "someone@" + domain + ".org", false },
        { "someone@other" + domain, false },
        { domain, false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        // Given to the constructor, the e-mail sets up the controls before anything is typed.
        LoginFixture login (c.email);
        EXPECT_EQ (login.page.devPathVisible, c.staff) << c.email;
        EXPECT_EQ (login.page.useTestUrlToggle.isVisible(), c.staff) << c.email;
        EXPECT_EQ (login.page.devPathEditor.isVisible(), c.staff) << c.email;
    }

    // Typed letter by letter, the controls appear with the domain's last letter and leave
    // with one more.
    LoginFixture login;
    login.page.emailEditor.grabKeyboardFocus();
    const auto address = "Someone@" + domain.toUpperCase();

    // Each pass types one more letter. The path editor shows only when the last letter of the
    // domain completes the address.
    for (int length = 1; length <= address.length(); ++length)
    {
        LoginFixture::type (login.page.emailEditor, address.substring (length - 1, length));
        EXPECT_EQ (login.page.devPathEditor.isVisible(), length == address.length()) << address.substring (0, length);
    }

    // The toggle and path editor sit below the single sign-on button, which ends at y 456 in the
    // layout test.
    EXPECT_EQ (login.page.useTestUrlToggle.getBounds(), juce::Rectangle<int> (190, 474, 25, 25));
    EXPECT_EQ (login.page.devPathEditor.getBounds(), juce::Rectangle<int> (225, 475, 297, 22));

    // One more character after the domain breaks the match, so both controls hide again.
    LoginFixture::type (login.page.emailEditor, "x");
    EXPECT_FALSE (login.page.devPathEditor.isVisible());
    EXPECT_FALSE (login.page.useTestUrlToggle.isVisible());
}

// The maker's pages open through the platform opener; single sign-on and password reset
// follow the test server only while a staff user has it switched on.
TEST (LoginPage, ButtonsOpenTheMakersPages)
{
    const auto web = Config::webSiteBase();
    const juce::String test ("https://test.example");

    struct Case { bool staff; bool toggle; bool sso; juce::String expected; };
    // The test server is used only when the user is staff and the toggle is on. A non-staff user
    // with the toggle on still gets the public site.
    const Case cases[] = {
        { false, false, false, web + "/forgot-password" },
        { true,  false, false, web + "/forgot-password" },
        { true,  true,  false, test + "/forgot-password" },
        { false, true,  false, web + "/forgot-password" },
        { false, false, true,  web + "/sso" },
        { true,  true,  true,  test + "/sso" },
        { false, true,  true,  web + "/sso" },
    };

    UiTestSupport::OpenedPages opened;
    juce::StringArray expected;

    for (const auto& c : cases)
    {
        LoginFixture login (c.staff ? "someone@" + Config::staffEmailDomain() : "someone@example.com", c.toggle, test);
        UiTestSupport::click (c.sso ? login.page.ssoButton : login.page.forgotPasswordButton);

        // One opener at a time keeps the recorded order.
        expected.add (c.expected);
        // waitFor takes the running total of opened pages so far, not the count for this one case.
        ASSERT_TRUE (opened.waitFor (expected.size()));
    }

    EXPECT_EQ (opened.lines(), expected);
}

// The sign-up link opens on release, wherever the mouse is released, but only after a press
// on the link itself.
TEST (LoginPage, SignUpLinkOpensOnRelease)
{
    UiTestSupport::OpenedPages opened;
    LoginFixture login;
    auto& page = login.page;
    const auto link = page.linkHotZone;
    const auto message = juce::Rectangle<int> (484, 285, 225, 160);

    // The link's clickable zone has to lie inside the message area and be at least 15 pixels high.
    EXPECT_TRUE (message.contains (link)) << link.toString();
    EXPECT_GE (link.getHeight(), 15);

    // A press outside the link followed by a release on it neither arms the link nor opens it.
    UiTestSupport::press (page, { 300, 500 });
    UiTestSupport::release (page, link.getCentre());
    EXPECT_FALSE (page.linkPressed);

    // A press on the link arms it. The release, here well outside the link, opens the page and
    // disarms the link.
    UiTestSupport::press (page, link.getCentre());
    EXPECT_TRUE (page.linkPressed);
    UiTestSupport::release (page, { 300, 500 });
    EXPECT_FALSE (page.linkPressed);

    ASSERT_TRUE (opened.waitFor (1));
    // The extra 200 ms gives any second open time to show up before the list is compared.
    TestSupport::runLoopFor (200);
    EXPECT_EQ (opened.lines(), juce::StringArray { Config::shopSiteBase() + "/sign-up" });
}

// The page shows with the focus on itself; return walks into the e-mail field, then the
// password field, and return there logs in.
TEST (LoginPage, ReturnKeyWalksThroughTheFields)
{
    LoginFixture login ("user@example.com");
    auto& page = login.page;
    page.willBecomeVisible();
    // willBecomeVisible moves the focus asynchronously, hence the wait.
    ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return page.hasKeyboardFocus (false); }, 5000));

    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    EXPECT_TRUE (page.keyPressed (returnKey));
    EXPECT_TRUE (page.emailEditor.hasKeyboardFocus (false));
    // The page takes the return key only. It returns false for other keys, so they go to other
    // handlers.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('a')));

    // An editor hands its return key on through the message loop.
    page.emailEditor.keyPressed (returnKey);
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return page.passwordEditor.hasKeyboardFocus (false); }, 2000));

    LoginFixture::type (page.passwordEditor, "secret");
    page.passwordEditor.keyPressed (returnKey);
    // Return in the password field logs in just as the button does, and the password typed one
    // character at a time arrives whole.
    ASSERT_TRUE (TestSupport::runLoopUntil ([&] { return login.attempts.size() == 1; }, 2000));
    EXPECT_EQ (login.attempts[0].password, "secret");

    // A click on the empty page leaves the fields.
    UiTestSupport::clickAt (page, { 50, 550 });
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
}

TEST (LoginPage, FieldsStayPutWhenTheWindowResizes)
{
    using R = juce::Rectangle<int>;

    // At both sizes only the header width follows the page (size.x - 100). Every field keeps the
    // same absolute position.
    for (auto size : { juce::Point<int> (820, 600), juce::Point<int> (1200, 900) })
    {
        LoginFixture login;
        auto& page = login.page;
        page.setSize (size.x, size.y);

        const std::pair<juce::Component*, R> expected[] = {
            { &page.emailEditor,          { 190, 272, 259, 32 } },
            { &page.passwordEditor,       { 190, 328, 259, 32 } },
            { &page.loginButton,          { 190, 375, 78, 33 } },
            { &page.forgotPasswordButton, { 288, 379, 114, 25 } },
            { &page.ssoButton,            { 190, 423, 178, 33 } },
            { &page.spinner,              { 196, 381, 66, 21 } },
            { &page.header,               { 100, 0, size.x - 100, 54 } },
        };

        for (const auto& [component, bounds] : expected)
            EXPECT_EQ (component->getBounds(), bounds) << size.toString();
    }
}
