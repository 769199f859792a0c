/*
 * Checks the local test server on its own: that archives match the product records, that file
 * downloads answer byte ranges and injected faults, that its web pages and sign-up behave, and
 * that the staff application archive is the given bundle with a raised version. Requests use plain
 * URL streams, or the application's request code with tokens fetched from the control interface.
 * Every test, and each case of the last one, has its own server.
 */
#include "CloudTestSupport.h"

#include "cloud/Account.h"
#include "cloud/Version.h"
#include "platform/PropertyList.h"

namespace
{
// A Range header is sent only when range is given; the status and the Content-Range reply header
// come back through the out parameters, and without a stream the block stays empty.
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

    // For each listed record, the archive address is requested with the record's name, version and
    // build, then downloaded and compared with the record's size and contents list.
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
        // The archive's top folder is the download's file name without its extension, so
        // ".../x/abc.zip" gives "abc".
        auto zipBase = url.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
        const bool expansion = record["category"] == "extension";

        for (auto& entry : *record["contents"].getArray())
        {
            auto path = entry.toString();
            juce::String inArchive;

            // Entries of extension records keep their full path. Paths under the shared support
            // folder drop that prefix and the first folder after it, so "<prefix>Presets/A.preset"
            // gives zipBase + "/A.preset". Any other path keeps only its last part.
            if (expansion)
                inArchive = path;
            else if (path.startsWith ("/Library/Application Support/Marnholt/"))
                inArchive = zipBase + "/" + path.fromFirstOccurrenceOf ("/Library/Application Support/Marnholt/", false, false)
                                               .fromFirstOccurrenceOf ("/", false, false);
            else
                inArchive = zipBase + "/" + path.fromLastOccurrenceOf ("/", false, false);

            // Outside extensions, everything but presets is a bundle, checked through its
            // Contents/Info.plist, which must hold the record's version as a string value.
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
    auto url = server.archiveUrl ("bigorgan2");
    int status = 0;
    auto whole = download (url, status);
    ASSERT_EQ (status, 200);
    ASSERT_GT (whole.getSize(), 1000u);

    juce::String contentRange;
    // A range from byte 1000 to the end gives 206; for a 5000-byte file the header reads "bytes
    // 1000-4999/5000", and the bytes equal the whole file from offset 1000.
    auto tail = download (url, status, "1000-", &contentRange);
    EXPECT_EQ (status, 206);
    EXPECT_EQ (contentRange, "bytes 1000-" + juce::String ((int) whole.getSize() - 1) + "/" + juce::String ((int) whole.getSize()));
    EXPECT_EQ (juce::MemoryBlock (whole.begin() + 1000, whole.getSize() - 1000), tail);

    // The fault is used up by one request, so this download gets the whole file with 200 despite
    // its range.
    ASSERT_TRUE (server.addFault ("kind=ignore-range&path=/files/&count=1"));
    EXPECT_EQ (download (url, status, "1000-"), whole);
    EXPECT_EQ (status, 200);

    // The cut applies once; the next download is whole again.
    ASSERT_TRUE (server.addFault ("kind=drop-after&path=/files/&value=700&count=1"));
    // How much of the cut transfer the client still hands out depends on when it sees the
    // connection close; never more than was sent.
    EXPECT_LE (download (url, status).getSize(), 700u);
    EXPECT_EQ (download (url, status), whole);

    for (auto path : { "/files/images/bigorgan2-icon.png", "/files/images/quor-icon.png", "/files/manuals/bigorgan2.pdf",
                       "/files/manuals/quor.pdf" })
    {
        auto data = download (server.baseUrl() + path, status);
        // Only the first product's icon and manual exist, and the others answer 404; the existing
        // PNG must decode as an image.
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

    // Each page must answer with its status and contain the given text; the forgot-password page
    // shows the decoded email.
    for (const auto& c : cases)
    {
        int status = 0;
        EXPECT_TRUE (server.fetch (c.path, &status).contains (c.contains)) << c.path;
        EXPECT_EQ (status, c.status) << c.path;
    }

    int status = 0;
    // The form body makes this a POST. The first sign-up of an address succeeds and the second
    // gets 409; the new account can then be given a token.
    server.fetch ("/sign-up", &status, "email=new%40user.example&password=secret");
    EXPECT_EQ (status, 200);
    server.fetch ("/sign-up", &status, "email=new%40user.example&password=secret");
    EXPECT_EQ (status, 409);
    EXPECT_TRUE (server.tokenFor ("new@user.example").isNotEmpty());
    // The request line is matched whole: method, path and status.
    EXPECT_TRUE (server.waitForLogLine ("POST /sign-up 409"));
}

namespace
{
juce::String plistWith (const juce::String& version, const juce::String& build)
{
    // A minimal property list holding only the executable name, the short version and the build.
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "  <key>CFBundleExecutable</key>\n  <string>Marnholt Helper</string>\n"
           "  <key>CFBundleShortVersionString</key>\n  <string>" + version + "</string>\n"
           "  <key>CFBundleVersion</key>\n  <string>" + build + "</string>\n</dict>\n</plist>\n";
}

// A bundle of our own making under the sandbox, as --app-bundle takes it.
juce::File makeBundle (const juce::String& version, const juce::String& build)
{
    // The folder name carries the version, so each version gets its own bundle; create() on
    // Info.plist also makes its parent folders, and the nested resource puts a file two folders
    // deep.
    auto bundle = TestSupport::sandbox().getChildFile ("Some Name " + version + ".app");
    bundle.getChildFile ("Contents/Info.plist").create();
    bundle.getChildFile ("Contents/Info.plist").replaceWithText (plistWith (version, build));
    bundle.getChildFile ("Contents/MacOS").createDirectory();
    bundle.getChildFile ("Contents/MacOS/Marnholt Helper").replaceWithText ("#!/bin/sh\necho " + version + "\n");
    bundle.getChildFile ("Contents/Resources/deep").createDirectory();
    bundle.getChildFile ("Contents/Resources/deep/down.txt").replaceWithText ("a resource");
    return bundle;
}

juce::MemoryBlock entryData (juce::ZipFile& zip, const juce::String& name)
{
    // A missing entry or stream yields an empty block, which differs from any non-empty file.
    juce::MemoryBlock data;

    if (auto* entry = zip.getEntry (name))
        if (std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (*entry)); in != nullptr)
            in->readIntoMemoryBlock (data);

    return data;
}
}

// The staff offer names "app.zip": the application bundle under its own name with a raised
// version and build, every other file as it is; the download answers ranges.
TEST (DevServer, AppArchiveIsTheBundleWithARaisedVersion)
{

    struct Case
    {
        juce::File bundle;   // given with --app-bundle; the default is the built one
        juce::String version, build;
    };

    // The default case checks the built bundle against the application's own version. A given
    // bundle raises the last part of each string, so 2.3.9 becomes 2.3.10 and 41 becomes 42, and 7
    // with 1.0 becomes 8 with 1.1. A missing bundle gives 404.
    const Case cases[] = {
        { {}, {}, {} },
        { makeBundle ("2.3.9", "41"), "2.3.10", "42" },
        { makeBundle ("7", "1.0"), "8", "1.1" },
        { TestSupport::sandbox().getChildFile ("Missing.app"), {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bundle.getFullPathName());
        // Each case runs its own server, with --app-bundle only when a bundle is given.
        DevServerProcess server (c.bundle == juce::File() ? juce::StringArray()
                                                          : juce::StringArray { "--app-bundle", c.bundle.getFullPathName() });
        ASSERT_TRUE (server.isRunning());
        const auto source = c.bundle == juce::File() ? TestSupport::appBundle() : c.bundle;
        const auto api = juce::URL (server.apiBase() + "/zel/getLatestInternalZEL");
        auto get = [&] (const juce::String& account)
        {
            return MarnetRequest::performSynchronous (api, MarnetRequest::Method::get, MarnetRequest::ContentType::none,
                                                      10000, server.tokenFor (account));
        };

        // A non-staff token is refused with 403 before the staff offer is fetched.
        EXPECT_EQ (get ("demo@example.com").statusCode, 403) << "staff only";
        const auto offer = get ("staff@marnholt.example");
        const auto url = server.baseUrl() + "/files/app/app.zip";
        int status = 0;
        const auto bytes = download (url, status);

        // Without the source bundle, both the offer and the download answer 404 and nothing else
        // is checked.
        if (! source.exists())
        {
            EXPECT_EQ (offer.statusCode, 404);
            EXPECT_EQ (status, 404);
            continue;
        }

        ASSERT_EQ (offer.statusCode, 200);
        ASSERT_EQ (status, 200);
        EXPECT_EQ (offer.json["url"].toString(), url);

        if (c.version.isNotEmpty())
        {
            EXPECT_EQ (offer.json["version"].toString(), c.version);
            EXPECT_EQ (offer.json["build"].toString(), c.build);
        }
        else
        {
            // With no expected strings, the offered version only has to be higher than the
            // application's own.
            EXPECT_GT (MarnCloud::Version (offer.json["version"].toString()), MarnCloud::Version (Config::applicationVersion()));
        }

        juce::MemoryInputStream in (bytes, false);
        juce::ZipFile zip (in);
        const juce::String top = "Marnholt Helper.app/";
        auto files = juce::RangedDirectoryIterator (source, true, "*", juce::File::findFiles);
        int fileCount = 0;

        for (auto& entry : files)
        {
            const auto file = entry.getFile();
            // Every file of the source must sit under top, at its path relative to the bundle.
            const auto name = top + file.getRelativePathFrom (source);
            ++fileCount;

            if (file.getFileName() == "Info.plist")
            {
                // Only the two strings differ: put the old ones back and the files are equal.
                const auto original = file.loadFileAsString();
                auto restored = entryData (zip, name).toString();
                const auto tagged = [] (const juce::String& value) { return "<string>" + value + "</string>"; };

                // Each offered value must appear as a string element, and swapping it back for the
                // value read from the original file must give the original text exactly.
                for (auto [key, field] : { std::pair { "CFBundleShortVersionString", "version" }, std::pair { "CFBundleVersion", "build" } })
                {
                    const auto offered = offer.json[field].toString();
                    EXPECT_TRUE (restored.contains (tagged (offered))) << key;
                    restored = restored.replace (tagged (offered), tagged (PropertyList::readString (file, key)));
                }

                EXPECT_EQ (restored, original);
            }
            else
            {
                juce::MemoryBlock original;
                file.loadFileAsData (original);
                EXPECT_TRUE (entryData (zip, name) == original) << name;
            }
        }

        // Only files are counted, so this holds only if the archive also carries no entries for
        // folders.
        EXPECT_EQ (zip.getNumEntries(), fileCount) << "nothing else in the archive";

        // A range from byte 100 returns 206 and exactly the bytes after the first 100.
        const auto tail = download (url, status, "100-");
        EXPECT_EQ (status, 206);
        EXPECT_EQ (tail, juce::MemoryBlock (bytes.begin() + 100, bytes.getSize() - 100));
    }
}
