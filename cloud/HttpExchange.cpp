#include "cloud/HttpExchange.h"

#include "install/CurlHandle.h"

namespace
{
// libcurl's callbacks fill this while the exchange runs.
struct Incoming
{
    juce::MemoryBlock body;
    bool bodyStarted = false;
};

size_t takeBody (char* data, size_t size, size_t count, void* user)
{
    auto* incoming = static_cast<Incoming*> (user);
    auto bytes = size * count;

    incoming->bodyStarted = incoming->bodyStarted || bytes > 0;
    incoming->body.append (data, bytes);
    return bytes;
}

juce::String formParameters (const juce::URL& url)
{
    const auto& names = url.getParameterNames();
    const auto& values = url.getParameterValues();
    juce::String text;

    for (int i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text << '&';

        text << juce::URL::addEscapeChars (names[i], true);

        if (values[i].isNotEmpty())
            text << '=' << juce::URL::addEscapeChars (values[i], true);
    }

    return text;
}

curl_slist* headerListOf (const juce::StringArray& lines)
{
    curl_slist* list = nullptr;

    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;

        auto* longer = curl_slist_append (list, line.toRawUTF8());

        if (longer == nullptr)
        {
            curl_slist_free_all (list);
            return nullptr;
        }

        list = longer;
    }

    return list;
}

struct HeaderList
{
    explicit HeaderList (const juce::StringArray& lines) : list (headerListOf (lines)) {}
    ~HeaderList() { curl_slist_free_all (list); }

    HeaderList (const HeaderList&) = delete;
    HeaderList& operator= (const HeaderList&) = delete;

    curl_slist* list;
};

void setTimeouts (CURL* curl, int connectionTimeoutMs)
{
    if (connectionTimeoutMs <= 0)
        return;

    // Whole seconds, rounded up, and a transfer slower than 100 bytes a second for as long
    // ends it: the limits JUCE's stream set, which the callers' figures were chosen for.
    auto seconds = ((long) connectionTimeoutMs + 999) / 1000;
    curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, 100L);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, seconds);
}

// libcurl copies the strings it is given; the POST body it only points at, so request must
// outlive the transfer.
void setRequest (CURL* curl, const HttpExchange::Request& request, curl_slist* headers, Incoming& incoming)
{
    auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

    curl_easy_setopt (curl, CURLOPT_URL, request.address.toRawUTF8());
    curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl, CURLOPT_USERAGENT, userAgent.toRawUTF8());
    curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt (curl, CURLOPT_MAXREDIRS, (long) request.maxRedirects);
    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &incoming);
    curl_easy_setopt (curl, CURLOPT_HTTPHEADER, headers);
    setTimeouts (curl, request.connectionTimeoutMs);

    if (request.post)
    {
        // An empty body needs a pointer too: without one libcurl reads the body through its
        // read callback, which is stdin by default.
        auto* data = request.body.isEmpty() ? "" : static_cast<const char*> (request.body.getData());
        curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) request.body.getSize());
        curl_easy_setopt (curl, CURLOPT_POSTFIELDS, data);
    }
}
}

HttpExchange::Request HttpExchange::requestFor (const juce::URL& url, bool parametersInBody,
                                                const juce::String& extraHeaders, int connectionTimeoutMs)
{
    Request request;
    request.address = url.toString (! parametersInBody);
    request.post = parametersInBody || ! url.getPostDataAsMemoryBlock().isEmpty();
    request.connectionTimeoutMs = connectionTimeoutMs;
    request.headerLines = juce::StringArray::fromLines (extraHeaders);

    if (! request.post)
        return request;

    juce::MemoryOutputStream body (request.body, false);

    if (parametersInBody)
        body << formParameters (url);

    body << url.getPostDataAsMemoryBlock();
    body.flush();

    if (! extraHeaders.containsIgnoreCase ("Content-Type"))
        request.headerLines.add ("Content-Type: application/x-www-form-urlencoded");

    request.headerLines.add ("Content-length: " + juce::String ((int) request.body.getSize()));
    return request;
}

HttpExchange::Reply HttpExchange::perform (const Request& request)
{
    Reply reply;
    CurlHandle handle;
    HeaderList headers (request.headerLines);
    Incoming incoming;

    if (handle.get() == nullptr || (headers.list == nullptr && ! request.headerLines.joinIntoString ({}).isEmpty()))
        return reply;   // no memory: better nothing than a request without its headers

    setRequest (handle.get(), request, headers.list, incoming);
    auto code = curl_easy_perform (handle.get());

    // A failure after the body had begun still hands over what came, as a stream would have.
    if (code != CURLE_OK && ! incoming.bodyStarted)
        return reply;

    long status = 0;
    curl_easy_getinfo (handle.get(), CURLINFO_RESPONSE_CODE, &status);

    reply.arrived = true;
    reply.statusCode = (int) status;
    reply.body = std::move (incoming.body);
    return reply;
}
