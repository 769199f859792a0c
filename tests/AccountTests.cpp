/*
 * Tests MarnCloud::Account against the local development server that the CloudServerTest fixture
 * provides as `server`. The login test is driven by a table: each row resets the server and may
 * switch on one fault for that login. It then logs in over an account holding an old token and
 * checks the error, whether the callback ran before login returned, the token and e-mail, and the
 * request path and body keys. The other tests cover a one-time code from the SSO page that works
 * only once and never reaches the log, a server that cannot be reached, escaping in the JSON
 * writer, product fetches for each reply status, and callbacks not being delivered once the
 * Account is gone.
 */
#include "CloudTestSupport.h"

#include "cloud/Account.h"

namespace
{
// What the login callback received; calledAtOnce tells whether the callback had already run when
// login returned.
struct LoginResult
{
    bool called = false;
    bool calledAtOnce = false;
    MarnCloud::Error error = MarnCloud::success;
    juce::String token;
    juce::String email;
};

// The result sits in a shared_ptr so that the callback, which may run later from the run loop, and
// the wait predicate both write and read the same object after login returns.
LoginResult login (MarnCloud::Account& account, const juce::String& email, const juce::String& password, const juce::String& code)
{
    auto result = std::make_shared<LoginResult>();

    account.login (email, password, code, [result] (MarnCloud::Error error, juce::String token, juce::String mail)
    {
        result->called = true;
        result->error = error;
        result->token = token;
        result->email = mail;
    });

    // Read before the run loop turns, so this is true only when login answered synchronously,
    // which the table expects for input rejected without any request.
    result->calledAtOnce = result->called;
    TestSupport::runLoopUntil ([result] { return result->called; });
    return *result;
}

juce::String codeFromSsoPage (const DevServerProcess& server, const juce::String& email)
{
    auto page = server.fetch ("/sso?email=" + juce::URL::addEscapeChars (email, true) + "&password=marnholt");
    auto link = page.fromFirstOccurrenceOf ("zazirazeri://email=", false, false).upToFirstOccurrenceOf ("\"", false, false);
    return link.fromFirstOccurrenceOf ("code=", false, false);
}
}

using AccountTest = CloudServerTest;

TEST_F (AccountTest, LoginOutcomes)
{
    // One login row: fault is an addFault query, empty for none; error is the expected Error as an
    // int; checkedWithoutRequest means the callback must run inside login; path is empty when no
    // request may be made.
    struct Case
    {
        const char* what;
        const char* email;
        const char* password;
        const char* code;
        const char* fault;          // switched on for this login only
        int error;
        bool checkedWithoutRequest;
        const char* path;           // the endpoint asked, when a request is made
    };

    // Rows with error 1 are the ones expected to return a token. In "password wins over code",
    // "abc" alone gives 8 with no request (as in "short password"), but here a password and a code
    // are both given and the row expects 401 from /api/zel/auth: the password endpoint is still
    // chosen. ".x@y" passes the local e-mail check and is refused only by the server.
    const Case cases[] = {
        { "password", "demo@example.com", "marnholt", "", "", 1, false, "/api/zel/auth" },
        { "e-mail in other case", "DEMO@example.com", "marnholt", "", "", 1, false, "/api/zel/auth" },
        { "wrong password", "demo@example.com", "wrong", "", "", 401, false, "/api/zel/auth" },
        { "no dot", "demo@example", "marnholt", "", "", 4, true, "" },
        { "no at", "demo.example.com", "marnholt", "", "", 4, true, "" },
        { "dot before at", ".x@y", "marnholt", "", "", 401, false, "/api/zel/auth" },
        { "short password", "demo@example.com", "abc", "", "", 8, true, "" },
        { "short password, no e-mail", "", "abc", "", "", 12, true, "" },
        { "nothing", "", "", "", "", 12, true, "" },
        { "password wins over code", "demo@example.com", "abc", "somecode", "", 401, false, "/api/zel/auth" },
        { "unknown code", "demo@example.com", "", "nosuchcode", "", 401, false, "/api/zel/sso_auth" },
        { "forbidden", "demo@example.com", "marnholt", "", "kind=forbidden&path=/api/zel/auth&count=1", 16, false, "/api/zel/auth" },
        { "server error", "demo@example.com", "marnholt", "", "kind=status&value=500&path=/api/zel/auth&count=1", 500, false, "/api/zel/auth" },
        { "200 without token", "demo@example.com", "marnholt", "", "kind=no-token&path=/api/zel/auth&count=1", 200, false, "/api/zel/auth" },
        { "not JSON", "demo@example.com", "marnholt", "", "kind=not-json&path=/api/zel/auth&count=1", 200, false, "/api/zel/auth" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears faults and the request record, so receivedRequests below holds only this row's
        // request.
        server.reset();

        // An empty C string marks a row with no fault.
        if (*c.fault != 0)
        {
            ASSERT_TRUE (server.addFault (c.fault));
        }

        MarnCloud::Account account;
        // A non-empty token beforehand shows that failures leave it alone and that success
        // replaces it.
        account.token = "previous";
        auto result = login (account, c.email, c.password, c.code);

        EXPECT_EQ ((int) result.error, c.error);
        EXPECT_EQ (result.calledAtOnce, c.checkedWithoutRequest);

        if (c.error == 1)
        {
            EXPECT_TRUE (result.token.isNotEmpty());
            EXPECT_EQ (account.token, result.token);
            EXPECT_EQ (result.email, juce::String (c.email));
        }
        else
        {
            EXPECT_EQ (result.token, juce::String());
            EXPECT_EQ (result.email, juce::String());
            EXPECT_EQ (account.token, "previous");
        }

        auto requests = server.receivedRequests();

        if (*c.path == 0)
        {
            EXPECT_EQ (requests.size(), 0);
            continue;
        }

        ASSERT_EQ (requests.size(), 1);
        EXPECT_EQ (requests[0]["path"].toString(), juce::String (c.path));

        // The body must be an object with exactly two keys: "email" first, then "password" when
        // the row has one, otherwise "code". This checks both which field is sent and the order
        // the writer emits.
        auto body = juce::JSON::parse (requests[0]["body"].toString());
        auto* keys = body.getDynamicObject();
        ASSERT_NE (keys, nullptr);
        EXPECT_EQ (keys->getProperties().getName (0).toString(), "email");
        EXPECT_EQ (keys->getProperties().getName (1).toString(), juce::String (c.password).isNotEmpty() ? "password" : "code");
        EXPECT_EQ (keys->getProperties().size(), 2);
    }
}

// The second login with the same code gets 401 and leaves the first login's token on the account.
TEST_F (AccountTest, OneTimeCodeFromTheWebPageLogsInOnce)
{
    auto code = codeFromSsoPage (server, customer);
    ASSERT_TRUE (code.isNotEmpty());

    MarnCloud::Account account;
    auto first = login (account, customer, "", code);
    EXPECT_EQ (first.error, MarnCloud::success);
    EXPECT_EQ (account.token, first.token);

    auto again = login (account, customer, "", code);
    EXPECT_EQ ((int) again.error, 401);
    EXPECT_EQ (account.token, first.token);

    // Neither the token nor the code reaches the log in clear, though their lines are there.
    auto log = TestSupport::readLog();
    EXPECT_TRUE (log.contains ("extralog, getSSOAuthURL json = <"));
    EXPECT_TRUE (log.contains ("raw json for "));
    EXPECT_FALSE (log.contains (code));
    EXPECT_FALSE (log.contains (first.token));
}

// Points the API base at an address with no server; the login must end with connectionFailed and
// store no token.
TEST_F (AccountTest, NoConnectionIsErrorTwo)
{
    MarnCloud::kAPI_BASE_PATH = unreachableApiBase();
    MarnCloud::Account account;
    auto result = login (account, customer, "marnholt", "");
    EXPECT_EQ (result.error, MarnCloud::connectionFailed);
    EXPECT_TRUE (account.token.isEmpty());
}

// Quote, backslash, braces and newline must survive a parse round trip, and the pairs must keep
// their given order in the text.
TEST (AccountBody, JsonWriterEscapesValuesAndKeepsPairOrder)
{
    auto text = MarnCloud::getJSONFromStringPairs ({ { "email", "a\"b\\c@x.y" }, { "password", "p\"}\n{" } });
    auto parsed = juce::JSON::parse (text);
    ASSERT_TRUE (parsed.isObject());
    EXPECT_EQ (parsed["email"].toString(), "a\"b\\c@x.y");
    EXPECT_EQ (parsed["password"].toString(), "p\"}\n{");
    EXPECT_LT (text.indexOf ("email"), text.indexOf ("password"));
}

TEST_F (AccountTest, ProductListReachesTheCallbackOnEveryStatus)
{
    MarnCloud::Account account;

    // The optional tells "no callback yet" apart from an empty list. If the wait ends without a
    // delivery, value_or returns one default Product, so the empty() checks below fail rather than
    // pass.
    auto fetch = [&account]
    {
        auto received = std::make_shared<std::optional<std::vector<MarnCloud::Product>>>();
        account.fetchProducts ([received] (std::vector<MarnCloud::Product> products) { *received = std::move (products); });
        TestSupport::runLoopUntil ([received] { return received->has_value(); });
        return received->value_or (std::vector<MarnCloud::Product> { MarnCloud::Product() });
    };

    account.token = server.tokenFor (customer);
    auto products = fetch();
    EXPECT_FALSE (products.empty());
    EXPECT_EQ (account.getResourcesUrl().toString (false), server.apiBase() + "/zel/resources/macos");

    // One 500 on the resources path: the callback still gets an empty list, and the status is
    // logged.
    ASSERT_TRUE (server.addFault ("kind=status&value=500&path=/api/zel/resources&count=1"));
    EXPECT_TRUE (fetch().empty());
    EXPECT_TRUE (TestSupport::readLog().contains ("fetchProducts2 res500"));

    // A 200 that is an object, not a list, gives no records either.
    ASSERT_TRUE (server.setProductList (customer, "{\"title\": \"not a list\"}"));
    EXPECT_TRUE (fetch().empty());

    // A token the server does not know gives an empty list and sets the global logged-out flag.
    account.token = "expired";
    EXPECT_TRUE (fetch().empty());
    EXPECT_TRUE (globalLoggedOutFlag);
}

// Both requests start, and the Account is destroyed at the end of the block while they are in
// flight.
TEST_F (AccountTest, NothingIsDeliveredToAnAccountThatIsGone)
{
    auto delivered = std::make_shared<int> (0);

    {
        MarnCloud::Account account;
        account.token = server.tokenFor (customer);
        account.fetchProducts ([delivered] (std::vector<MarnCloud::Product>) { ++*delivered; });
        account.login (customer, "marnholt", {}, [delivered] (MarnCloud::Error, juce::String, juce::String) { ++*delivered; });
    }

    // Waits for the server to have answered both requests and for the client to have logged both
    // replies, so the count is read only after the replies were handled.
    EXPECT_TRUE (server.waitForLogLine ("POST /api/zel/auth 200"));
    EXPECT_TRUE (server.waitForLogLine ("GET /api/zel/resources/macos 200"));
    TestSupport::runLoopUntil ([] { return TestSupport::readLog().contains ("fetchProducts2 res200")
                                        && TestSupport::readLog().contains ("extralog, login getTokenAsync err = 1"); });
    EXPECT_EQ (*delivered, 0);
}
