/*
 * Tests the network request wrapper against a local test cloud server. The tests cover the fixed
 * header block built for each content type, a single callback on the message thread whether the
 * request succeeds, returns non-JSON or is refused, the shared handling of status 401 and 403, and
 * the limit on redirects. Each request is checked both through the response it returns and through
 * what the server recorded for that path. runAsync turns the asynchronous call into a returned
 * value, so those checks read like the synchronous ones.
 */
#include "CloudTestSupport.h"

namespace
{
using Method = MarnetRequest::Method;
using ContentType = MarnetRequest::ContentType;

// Runs one asynchronous request and returns what reached the callback, with the thread it ran on.
struct AsyncResult
{
    // Counts deliveries, so any value above one means the callback ran again.
    int calls = 0;
    bool onMessageThread = false;
    MarnetResponse response;
};

AsyncResult runAsync (const juce::URL& url, Method method, ContentType type, const juce::String& token)
{
    // The result is held in a shared_ptr so the callback and the wait predicate share ownership of
    // it.
    auto result = std::make_shared<AsyncResult>();

    (new MarnetRequest())->performAsync (url, method, type, 10000, token, [result] (MarnetResponse response)
    {
        ++result->calls;
        // Records which thread the callback ran on, so a test can require the message thread.
        result->onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        result->response = response;
    });

    TestSupport::runLoopUntil ([result] { return result->calls > 0; });
    TestSupport::runLoopFor (50);   // a second delivery would arrive now
    return *result;
}
}

using MarnetRequestTest = CloudServerTest;

TEST_F (MarnetRequestTest, SendsTheFixedHeadersAndOnlyTheseContentTypes)
{
    auto token = server.tokenFor (customer);

    struct Case { Method method; ContentType type; bool withToken; const char* headerText; const char* contentType; };
    // The header lines are joined with newlines in a fixed order: content type, then
    // authorization, then version and platform. json adds an application/json line, bare leaves an
    // empty first line, and none leaves out the line altogether.
    const Case cases[] = {
        { Method::post, ContentType::json, false, "Content-Type: application/json\nzel-version: 1.0.12\nplatform: macOS", "application/json" },
        { Method::get, ContentType::none, true, "Authorization: Bearer T\nzel-version: 1.0.12\nplatform: macOS", "" },
        { Method::get, ContentType::bare, false, "\nzel-version: 1.0.12\nplatform: macOS", "" },
        { Method::post, ContentType::json, true, "Content-Type: application/json\nAuthorization: Bearer T\nzel-version: 1.0.12\nplatform: macOS", "application/json" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MarnetRequest::buildHeaders (c.type, c.withToken ? "T" : ""), juce::String (c.headerText));

        // POST goes to the manual-resource endpoint with a JSON body, and GET goes to the resource
        // list.
        auto path = c.method == Method::post ? "/api/zel/getManualResourceURL" : "/api/zel/resources/macos";
        auto url = juce::URL (server.baseUrl() + path);

        if (c.method == Method::post)
            url = url.withPOSTData ("{\"name\": \"bigorgan2\"}");

        MarnetRequest::performSynchronous (url, c.method, c.type, 10000, c.withToken ? token : "");

        auto request = server.lastRequestTo (path);
        // The server records header names in lower case, so they are looked up that way.
        auto headers = request["headers"];
        EXPECT_EQ (request["method"].toString(), c.method == Method::post ? "POST" : "GET");
        EXPECT_EQ (headers["zel-version"].toString(), "1.0.12");
        EXPECT_EQ (headers["platform"].toString(), "macOS");
        EXPECT_EQ (headers["authorization"].toString(), c.withToken ? "Bearer " + token : juce::String());

        if (c.method == Method::post)
            EXPECT_EQ (headers["content-type"].toString(), juce::String (c.contentType));
        else
            EXPECT_FALSE (headers.hasProperty ("content-type"));
    }
}

TEST_F (MarnetRequestTest, DeliversOnceOnTheMessageThreadOnEveryRoad)
{
    auto token = server.tokenFor (customer);
    auto list = juce::URL (server.apiBase() + "/zel/resources/macos");

    auto ok = runAsync (list, Method::get, ContentType::none, token);
    EXPECT_EQ (ok.calls, 1);
    EXPECT_TRUE (ok.onMessageThread);
    EXPECT_EQ (ok.response.statusCode, 200);
    EXPECT_TRUE (ok.response.json.isArray());

    // The fault makes the next matching request, once only, answer 200 with a body that is not
    // JSON. The status is kept, json stays void, and the log must contain the phrase checked
    // below.
    ASSERT_TRUE (server.addFault ("kind=not-json&path=/api/zel/resources&count=1"));
    auto notJson = runAsync (list, Method::get, ContentType::none, token);
    EXPECT_EQ (notJson.calls, 1);
    EXPECT_EQ (notJson.response.statusCode, 200);
    EXPECT_TRUE (notJson.response.json.isVoid());
    EXPECT_TRUE (TestSupport::readLog().contains ("Service temporarily unavailable"));

    // A refused connection reports status 0 and still calls back exactly once.
    auto refused = runAsync (juce::URL (unreachableApiBase() + "/zel/resources/macos"), Method::get, ContentType::none, token);
    EXPECT_EQ (refused.calls, 1);
    EXPECT_EQ (refused.response.statusCode, 0);
    EXPECT_TRUE (refused.response.json.isVoid());
}

TEST_F (MarnetRequestTest, StatusFourOhOneMarksTheLoginLostOnBothRoads)
{
    auto list = juce::URL (server.apiBase() + "/zel/resources/macos");

    auto blocking = MarnetRequest::performSynchronous (list, Method::get, ContentType::bare, 10000, "expired");
    EXPECT_EQ (blocking.statusCode, 401);
    // A 401 sets globalLoggedOutFlag on both the blocking and the asynchronous road. The flag is
    // reset before each later check so that every check starts from false.
    EXPECT_TRUE (globalLoggedOutFlag);

    globalLoggedOutFlag = false;
    auto async = runAsync (list, Method::get, ContentType::none, "expired");
    EXPECT_EQ (async.response.statusCode, 401);
    EXPECT_TRUE (globalLoggedOutFlag);

    globalLoggedOutFlag = false;
    // A valid token gets no 401, so the flag stays false.
    MarnetRequest::performSynchronous (list, Method::get, ContentType::bare, 10000, server.tokenFor (customer));
    EXPECT_FALSE (globalLoggedOutFlag);
}

TEST_F (MarnetRequestTest, StatusFourOhThreeStartsOneUpdateOnlyWithAnAddress)
{
    ScopedResponseHandler scoped;
    auto& handler = scoped.handler;
    auto list = juce::URL (server.apiBase() + "/zel/resources/macos");
    auto token = server.tokenFor (customer);

    // This 403 fault has no url= part, and no update starts from it.
    ASSERT_TRUE (server.addFault ("kind=forbidden&path=/api/zel/resources&count=1"));
    EXPECT_EQ (MarnetRequest::performSynchronous (list, Method::get, ContentType::bare, 10000, token).statusCode, 403);
    EXPECT_FALSE (handler.busy);

    // The update's download is held up a while, so that it still runs when asked again.
    auto appZip = server.baseUrl() + "/files/app/app.zip";
    ASSERT_TRUE (server.addFault ("kind=delay&value=1500&path=/files/app/&count=1"));
    // With url= set, the 403 carries the app archive's address. The handler starts an update from
    // it and reports busy with a true lastResult straight away.
    ASSERT_TRUE (server.addFault ("kind=forbidden&path=/api/zel/resources&count=1&url=" + appZip));
    EXPECT_EQ (runAsync (list, Method::get, ContentType::none, token).response.statusCode, 403);
    EXPECT_TRUE (handler.busy);
    EXPECT_TRUE (handler.lastResult);

    // While it runs, a second start from anywhere is refused.
    handler.updateZel (server.baseUrl() + "/files/app/other.zip", "1.0.13", "13");
    EXPECT_TRUE (TestSupport::readLog().contains ("updateZel: an update is already running"));

    // Without a helper tool the new application cannot be put in place: the update fails.
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return ! handler.busy; }, 20000));
    EXPECT_FALSE (handler.lastResult);
}

TEST_F (MarnetRequestTest, FollowsAtMostFiveRedirects)
{
    auto token = server.tokenFor (customer);

    // One and five hops still end at the resource list with 200. Six goes past the limit.
    for (int hops : { 1, 5 })
    {
        auto url = juce::URL (server.baseUrl() + "/redirect/" + juce::String (hops) + "/api/zel/resources/macos");
        auto response = MarnetRequest::performSynchronous (url, Method::get, ContentType::none, 10000, token);
        EXPECT_EQ (response.statusCode, 200) << hops;
        EXPECT_TRUE (response.json.isArray()) << hops;
    }

    auto tooMany = juce::URL (server.baseUrl() + "/redirect/6/api/zel/resources/macos");
    auto response = MarnetRequest::performSynchronous (tooMany, Method::get, ContentType::none, 10000, token);
    EXPECT_NE (response.statusCode, 200);
    EXPECT_FALSE (response.json.isArray());
}
