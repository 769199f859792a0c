/*
 * Runs the local test server as a child process and talks to it. The constructor spawns it with
 * its standard output sent to a temporary file, then polls that file until the server prints the
 * port it bound. Every later query either reads that file again or sends plain HTTP requests to
 * the server's control paths. stop and the destructor end the process, and isRunning turns false
 * once the port is reset to 0.
 */
#include "DevServerProcess.h"

#include "cloud/MarnetRequest.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
const juce::String listeningPrefix = "devserver listening on http://127.0.0.1:";

juce::File serverExecutable()
{
    return juce::File (MARNHOLT_BUILD_DIR).getChildFile ("devserver");
}
}

DevServerProcess::DevServerProcess (const juce::StringArray& extraArguments)
    : outputFile (juce::File::createTempFile ("devserver.log"))
{
    // The output goes to a file, not a pipe: a reader blocked on a pipe holds its stdio lock,
    // and any fflush of all streams in this process would wait for the server's next line.
    juce::StringArray arguments { serverExecutable().getFullPathName(), "--port", "0", "--exit-with-parent" };
    // Port 0 lets the server choose a free port and report it; extra arguments follow the fixed
    // ones.
    arguments.addArray (extraArguments);

    // All strings are stored before any pointer into them is taken, since growing the string
    // vector could move their buffers; argv ends with the null the spawn call requires.
    std::vector<std::string> texts;
    std::vector<char*> argv;

    for (auto& a : arguments)
        texts.push_back (a.toStdString());

    for (auto& t : texts)
        argv.push_back (t.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // In the child, descriptor 1 is opened on the temporary file, truncated and readable only by
    // the owner.
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // A failed spawn leaves pid at -1, so the wait below is skipped and isRunning stays false.
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);

    auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (pid > 0 && serverPort == 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        for (auto& line : outputLines())
            if (line.startsWith (listeningPrefix))
                serverPort = line.fromFirstOccurrenceOf (listeningPrefix, false, false).getIntValue();

        // If the process has already exited without reporting its port, it is reaped and the wait
        // ends; otherwise the file is polled every 10 ms for up to 20 s.
        if (serverPort == 0 && ::waitpid (pid, nullptr, WNOHANG) == pid)
            pid = -1;
        else if (serverPort == 0)
            juce::Thread::sleep (10);
    }
}

DevServerProcess::~DevServerProcess()
{
    stop();
    outputFile.deleteFile();
}

void DevServerProcess::stop()
{
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

    serverPort = 0;
}

juce::StringArray DevServerProcess::outputLines() const
{
    // Only whole lines: the last one may still be on its way.
    auto text = outputFile.loadFileAsString();
    juce::StringArray lines;
    // Cuts after the last newline: "a\nb" keeps only "a", and text with no newline yields nothing,
    // since -1 + 1 is 0.
    lines.addLines (text.substring (0, text.lastIndexOfChar ('\n') + 1));
    lines.removeEmptyStrings();
    return lines;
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
    juce::StringArray requests;

    for (auto& line : outputLines())
        if (! line.startsWith ("devserver ") && ! line.startsWith ("demo account"))
            requests.add (line);

    return requests;
}

bool DevServerProcess::waitForLogLine (const juce::String& line, int timeoutMs) const
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The check runs once even with a zero timeout; a match needs the whole line, such as "POST
    // /sign-up 409".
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

    // A failed connection reports status 0 and returns an empty string.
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

juce::var DevServerProcess::lastRequestTo (const juce::String& path) const
{
    juce::var found;
    auto requests = receivedRequests();

    if (auto* list = requests.getArray())
        for (auto& request : *list)
            if (request["path"].toString() == path)
                found = request;

    return found;
}

juce::String DevServerProcess::tokenFor (const juce::String& email) const
{
    return juce::JSON::parse (fetch ("/__control/token?email=" + juce::URL::addEscapeChars (email, true)))["token"].toString();
}

juce::String DevServerProcess::archiveUrl (const juce::String& productName, const juce::String& email) const
{
    auto request = juce::URL (apiBase() + "/zel/getPluginResourceURL").withPOSTData ("{\"name\": \"" + productName + "\"}");
    // Unlike fetch, this goes through the application's own request code, with a bearer token of
    // the account.
    return MarnetRequest::performSynchronous (request, MarnetRequest::Method::post, MarnetRequest::ContentType::json,
                                              10000, tokenFor (email)).json["url"].toString();
}

juce::String DevServerProcess::codeFor (const juce::String& email) const
{
    return juce::JSON::parse (fetch ("/__control/code?email=" + juce::URL::addEscapeChars (email, true)))["code"].toString();
}

bool DevServerProcess::setProductList (const juce::String& email, const juce::String& json) const
{
    int status = 0;
    // The body is what makes this a POST; an empty json would be sent as a GET.
    fetch ("/__control/catalogue?email=" + juce::URL::addEscapeChars (email, true), &status, json);
    return status == 200;
}
