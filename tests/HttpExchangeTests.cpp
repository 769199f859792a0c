/*
 * Checks that HttpExchange sends exactly the requests that JUCE's URL input stream sends, against
 * the test server of CloudServerTest. Each case first sends through juce::URL::createInputStream
 * and keeps the server's record of that request. It then sends the same URL, parameter handling
 * and headers through HttpExchange::requestFor and perform, and compares both the two records and
 * the two reply bodies. A second test checks the reply when nothing answers.
 */
#include "CloudTestSupport.h"

#include "cloud/HttpExchange.h"

namespace
{
// What the server recorded of the latest request to path: the method, every header and the
// body; the client's port, which differs from connection to connection, left out.
juce::String recordOf (const juce::var& request)
{
    // Parsing the headers' JSON text gives a new object, so removing the port below acts on that
    // object and not on the request var passed in.
    auto headers = juce::JSON::parse (juce::JSON::toString (request["headers"]));

    // If the headers are not an object, nothing is removed and they are recorded as they came.
    if (auto* object = headers.getDynamicObject())
        object->removeProperty ("remote_port");

    // The record is method, pretty-printed headers and body, joined by newlines, so two records
    // are equal only when all three parts match.
    return request["method"].toString() + "\n" + juce::JSON::toString (headers, true) + "\n" + request["body"].toString();
}

// This is the reference sender. parametersInBody picks inPostData, which puts URL parameters into
// the POST body, or inAddress, which keeps them in the query string. It returns the reply text, or
// "no stream" when no stream could be opened.
juce::String sentThroughJuceStream (const juce::URL& url, bool parametersInBody, const juce::String& headers)
{
    auto options = juce::URL::InputStreamOptions (parametersInBody ? juce::URL::ParameterHandling::inPostData
                                                                    : juce::URL::ParameterHandling::inAddress)
                       .withExtraHeaders (headers)
                       .withConnectionTimeoutMs (10000);

    auto stream = url.createInputStream (options);
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String ("no stream");
}
}

using HttpExchangeTest = CloudServerTest;

// The cloud saw requests from JUCE's URL stream before; the exchange must send the same bytes.
TEST_F (HttpExchangeTest, SendsWhatJucesUrlStreamSent)
{
    const auto token = server.tokenFor (customer);
    const auto post = juce::String ("/api/zel/getManualResourceURL");
    const auto get = juce::String ("/api/zel/resources/macos");
    const auto json = MarnetRequest::buildHeaders (MarnetRequest::ContentType::json, token);
    const auto bare = MarnetRequest::buildHeaders (MarnetRequest::ContentType::bare, token);

    struct Case { const char* name; juce::String path; juce::URL url; bool parametersInBody; juce::String headers; };
    const Case cases[] = {
        { "json body",               post, juce::URL (server.baseUrl() + post).withPOSTData ("{\"name\": \"bigorgan2\"}"), true, json },
        { "parameters as the body",  post, juce::URL (server.baseUrl() + post).withParameter ("name", "big organ&2").withParameter ("flag", ""), true, bare },
        { "parameters and data",     post, juce::URL (server.baseUrl() + post).withParameter ("a", "1").withPOSTData ("{}"), true, json },
        { "empty POST",              post, juce::URL (server.baseUrl() + post), true, bare },
        { "POST data, address form", post, juce::URL (server.baseUrl() + post + "?x=1").withPOSTData ("{}"), false, json },
        { "GET with parameters",     get,  juce::URL (server.baseUrl() + get).withParameter ("q", "a b"), false, bare },
        { "GET without headers",     get,  juce::URL (server.baseUrl() + get), false, {} },
    };

    for (const auto& c : cases)
    {
        // The JUCE record must be taken before the exchange sends, because lastRequestTo gives
        // only the latest request to that path.
        const auto juceReply = sentThroughJuceStream (c.url, c.parametersInBody, c.headers);
        const auto juceRecord = recordOf (server.lastRequestTo (c.path));

        // The same 10000 ms timeout as the JUCE stream is used, so both sides are tried under
        // equal conditions.
        const auto reply = HttpExchange::perform (HttpExchange::requestFor (c.url, c.parametersInBody, c.headers, 10000));

        EXPECT_TRUE (reply.arrived) << c.name;
        EXPECT_EQ (recordOf (server.lastRequestTo (c.path)), juceRecord) << c.name;
        EXPECT_EQ (reply.body.toString(), juceReply) << c.name;
    }
}

TEST_F (HttpExchangeTest, NothingArrivesFromWhereNothingListens)
{
    // Nothing is listening at this address. The reply must show that nothing arrived, with status
    // 0 and an empty body, not a half-filled reply.
    const auto reply = HttpExchange::perform (HttpExchange::requestFor (juce::URL (unreachableApiBase() + "/zel/resources/macos"),
                                                                        false, {}, 10000));
    EXPECT_FALSE (reply.arrived);
    EXPECT_EQ (reply.statusCode, 0);
    EXPECT_TRUE (reply.body.isEmpty());
}
