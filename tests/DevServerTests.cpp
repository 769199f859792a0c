#include "CloudTestSupport.h"

#include "cloud/Account.h"

namespace
{
juce::MemoryBlock download (const juce::String& url, int& status, const juce::String& range = {}, juce::String* contentRange = nullptr)
{
    juce::StringPairArray headers;
    auto stream = juce::URL (url).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                         .withExtraHeaders (range.isEmpty() ? juce::String() : "Range: bytes=" + range)
                                                         .withConnectionTimeoutMs (5000)
                                                         .withStatusCode (&status)
                                                         .withResponseHeaders (&headers));
    juce::MemoryBlock data;

    if (stream != nullptr)
        stream->readIntoMemoryBlock (data);

    if (contentRange != nullptr)
        *contentRange = headers["Content-Range"];

    return data;
}
}

using DevServerTest = CloudServerTest;

TEST_F (DevServerTest, ArchivesHoldWhatTheRecordsList)
{
    auto token = server.tokenFor (staff);
    auto list = MarnetRequest::performSynchronous (juce::URL (server.apiBase() + "/zel/resources/macos"),
                                                   MarnetRequest::Method::get, MarnetRequest::ContentType::none, 10000, token);
    ASSERT_TRUE (list.json.isArray());

    for (auto& record : *list.json.getArray())
    {
        SCOPED_TRACE (record["name"].toString());
        auto body = MarnCloud::getJSONFromStringPairs ({ { "name", record["name"] }, { "platform", "macos" },
                                                         { "version", record["version"] }, { "build", record["build"] } });
        auto reply = MarnetRequest::performSynchronous (juce::URL (server.apiBase() + "/zel/getPluginResourceURL").withPOSTData (body),
                                                        MarnetRequest::Method::post, MarnetRequest::ContentType::json, 10000, token);
        ASSERT_EQ (reply.statusCode, 200);

        int status = 0;
        auto url = reply.json["url"].toString();
        auto bytes = download (url, status);
        ASSERT_EQ (status, 200);
        EXPECT_EQ ((juce::int64) bytes.getSize(), (juce::int64) record["filesize"]);

        juce::MemoryInputStream in (bytes, false);
        juce::ZipFile zip (in);
        auto zipBase = url.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
        const bool expansion = record["category"] == "extension";

        for (auto& entry : *record["contents"].getArray())
        {
            auto path = entry.toString();
            juce::String inArchive;

            if (expansion)
                inArchive = path;
            else if (path.startsWith ("/Library/Application Support/Marnholt/"))
                inArchive = zipBase + "/" + path.fromFirstOccurrenceOf ("/Library/Application Support/Marnholt/", false, false)
                                               .fromFirstOccurrenceOf ("/", false, false);
            else
                inArchive = zipBase + "/" + path.fromLastOccurrenceOf ("/", false, false);

            auto isBundle = ! expansion && ! path.endsWith (".preset");
            auto* plist = zip.getEntry (inArchive + (isBundle ? "/Contents/Info.plist" : ""));
            ASSERT_NE (plist, nullptr) << inArchive;

            if (isBundle)
            {
                std::unique_ptr<juce::InputStream> plistStream (zip.createStreamForEntry (*plist));
                EXPECT_TRUE (plistStream->readEntireStreamAsString().contains ("<string>" + record["version"].toString() + "</string>"));
            }
        }
    }
}

TEST_F (DevServerTest, FilesAnswerRangesAndTheirFaults)
{
    auto url = server.baseUrl() + "/files/plugins/bigorgan2-2.1.0.zip";
    int status = 0;
    auto whole = download (url, status);
    ASSERT_EQ (status, 200);
    ASSERT_GT (whole.getSize(), 1000u);

    juce::String contentRange;
    auto tail = download (url, status, "1000-", &contentRange);
    EXPECT_EQ (status, 206);
    EXPECT_EQ (contentRange, "bytes 1000-" + juce::String ((int) whole.getSize() - 1) + "/" + juce::String ((int) whole.getSize()));
    EXPECT_EQ (juce::MemoryBlock (whole.begin() + 1000, whole.getSize() - 1000), tail);

    ASSERT_TRUE (server.addFault ("kind=ignore-range&path=/files/&count=1"));
    EXPECT_EQ (download (url, status, "1000-"), whole);
    EXPECT_EQ (status, 200);

    ASSERT_TRUE (server.addFault ("kind=drop-after&path=/files/&value=700&count=1"));
    // How much of the cut transfer the client still hands out depends on when it sees the
    // connection close; never more than was sent.
    EXPECT_LE (download (url, status).getSize(), 700u);
    EXPECT_EQ (download (url, status), whole);

    for (auto path : { "/files/images/bigorgan2-icon.png", "/files/images/quor-icon.png", "/files/manuals/bigorgan2.pdf",
                       "/files/manuals/quor.pdf", "/files/app/app.zip" })
    {
        auto data = download (server.baseUrl() + path, status);
        auto expected = juce::String (path) == "/files/images/bigorgan2-icon.png" || juce::String (path) == "/files/manuals/bigorgan2.pdf";
        EXPECT_EQ (status, expected ? 200 : 404) << path;

        if (juce::String (path).endsWith (".png") && expected)
        {
            EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data.getData(), data.getSize()).isValid());
        }
    }
}

TEST_F (DevServerTest, WebPagesAndSignUp)
{
    struct Case { const char* path; int status; const char* contains; };
    const Case cases[] = {
        { "/terms", 200, "Terms of use" },
        { "/sso", 200, "name=\"password\"" },
        { "/forgot-password?email=x%40y.z", 200, "x@y.z" },
        { "/products/bigorgan2", 200, "Big Organ 2" },
        { "/products/nothing", 404, "Not found" },
        { "/sign-up", 200, "Create a Marnholt account" },
    };

    for (const auto& c : cases)
    {
        int status = 0;
        EXPECT_TRUE (server.fetch (c.path, &status).contains (c.contains)) << c.path;
        EXPECT_EQ (status, c.status) << c.path;
    }

    int status = 0;
    server.fetch ("/sign-up", &status, "email=new%40user.example&password=secret");
    EXPECT_EQ (status, 200);
    server.fetch ("/sign-up", &status, "email=new%40user.example&password=secret");
    EXPECT_EQ (status, 409);
    EXPECT_TRUE (server.tokenFor ("new@user.example").isNotEmpty());
    EXPECT_TRUE (server.waitForLogLine ("POST /sign-up 409"));
}
