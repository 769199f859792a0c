#include "DevServerProcess.h"

namespace
{
const juce::String listeningPrefix = "devserver listening on http://127.0.0.1:";

juce::File serverExecutable()
{
    return juce::File (MARNHOLT_BUILD_DIR).getChildFile ("devserver");
}
}

DevServerProcess::DevServerProcess (const juce::StringArray& extraArguments)
{
    juce::StringArray arguments { serverExecutable().getFullPathName(), "--port", "0" };
    arguments.addArray (extraArguments);

    if (! process.start (arguments, juce::ChildProcess::wantStdOut))
        return;

    reader = std::thread ([this] { readOutput(); });

    auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);

            for (auto& line : lines)
                if (line.startsWith (listeningPrefix))
                    serverPort = line.fromFirstOccurrenceOf (listeningPrefix, false, false).getIntValue();
        }

        if (serverPort > 0 || ! process.isRunning())
            break;

        juce::Thread::sleep (10);
    }
}

DevServerProcess::~DevServerProcess()
{
    stop();
}

void DevServerProcess::stop()
{
    if (process.isRunning())
    {
        process.kill();
        process.waitForProcessToFinish (5000);
    }

    if (reader.joinable())
        reader.join();

    serverPort = 0;
}

void DevServerProcess::readOutput()
{
    // ChildProcess reads through stdio, which waits for a full buffer: take one byte at a
    // time so that every line arrives as soon as the server prints it.
    std::string pending;
    char c = 0;

    while (process.readProcessOutput (&c, 1) == 1)
    {
        if (c != '\n')
        {
            pending += c;
            continue;
        }

        std::lock_guard<std::mutex> lock (mutex);
        lines.add (juce::String::fromUTF8 (pending.data(), (int) pending.size()));
        pending.clear();
    }
}

juce::String DevServerProcess::baseUrl() const
{
    return "http://127.0.0.1:" + juce::String (serverPort);
}

juce::String DevServerProcess::apiBase() const
{
    return baseUrl() + "/api";
}

juce::StringArray DevServerProcess::requestLog() const
{
    std::lock_guard<std::mutex> lock (mutex);
    juce::StringArray requests;

    for (auto& line : lines)
        if (! line.startsWith ("devserver ") && ! line.startsWith ("demo account"))
            requests.add (line);

    return requests;
}

bool DevServerProcess::waitForLogLine (const juce::String& line, int timeoutMs) const
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    do
    {
        if (requestLog().contains (line))
            return true;

        juce::Thread::sleep (10);
    }
    while (juce::Time::getMillisecondCounter() < deadline);

    return false;
}

juce::String DevServerProcess::fetch (const juce::String& pathAndQuery, int* status, const juce::String& postBody) const
{
    int received = 0;
    auto url = juce::URL (baseUrl() + pathAndQuery);

    if (postBody.isNotEmpty())
        url = url.withPOSTData (postBody);

    // Query parameters stay in the address; a body makes it a POST.
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs (5000)
                                             .withStatusCode (&received));

    if (status != nullptr)
        *status = stream != nullptr ? received : 0;

    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
}

bool DevServerProcess::addFault (const juce::String& fault)
{
    int status = 0;
    fetch ("/__control/fault?" + fault, &status);
    return status == 200;
}

void DevServerProcess::reset()
{
    fetch ("/__control/reset");
}

juce::var DevServerProcess::receivedRequests() const
{
    return juce::JSON::parse (fetch ("/__control/requests"));
}

juce::String DevServerProcess::tokenFor (const juce::String& email) const
{
    return juce::JSON::parse (fetch ("/__control/token?email=" + juce::URL::addEscapeChars (email, true)))["token"].toString();
}

juce::String DevServerProcess::codeFor (const juce::String& email) const
{
    return juce::JSON::parse (fetch ("/__control/code?email=" + juce::URL::addEscapeChars (email, true)))["code"].toString();
}

bool DevServerProcess::setProductList (const juce::String& email, const juce::String& json) const
{
    int status = 0;
    fetch ("/__control/catalogue?email=" + juce::URL::addEscapeChars (email, true), &status, json);
    return status == 200;
}
