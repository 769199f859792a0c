#pragma once

#include <juce_core/juce_core.h>

// One HTTP request and its whole reply, blocking the calling thread (any thread; each
// exchange has a libcurl handle of its own). It uses libcurl's easy interface: JUCE's URL
// stream drives the multi interface and sleeps 100 ms on its first step, while curl has no
// socket yet, which made every call cost at least that long, even on loopback.
class HttpExchange
{
public:
    struct Request
    {
        juce::String address;           // with its query, if any
        juce::StringArray headerLines;  // "Name: value"; empty lines are left out
        bool post = false;
        juce::MemoryBlock body;         // sent only with post
        int connectionTimeoutMs = 0;    // 0 or less: libcurl's own limits
        int maxRedirects = 5;
    };

    struct Reply
    {
        bool arrived = false;   // false: no connection, or the exchange broke before any body byte
        int statusCode = 0;     // of the last reply, after redirects
        juce::MemoryBlock body; // as far as it arrived
    };

    static Reply perform (const Request& request);

    // The request that a juce::URL stream makes of url, so that callers moved off it send the
    // same bytes: with parametersInBody a POST whose body is the parameters followed by the
    // POST data; otherwise the parameters go in the address and it is a POST only when the
    // URL has POST data. A POST gets a form Content-Type unless extraHeaders (one header a
    // line) has one, and a Content-length.
    static Request requestFor (const juce::URL& url, bool parametersInBody, const juce::String& extraHeaders,
                               int connectionTimeoutMs);
};
