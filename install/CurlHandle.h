#pragma once

#include <curl/curl.h>

// One libcurl easy handle, owned. Making one initialises libcurl for the whole program first
// (once, from whichever thread comes first), so its users need no set-up of their own.
class CurlHandle
{
public:
    CurlHandle();
    ~CurlHandle();

    CurlHandle (const CurlHandle&) = delete;
    CurlHandle& operator= (const CurlHandle&) = delete;

    // nullptr when libcurl could not make a handle.
    CURL* get() const noexcept { return curl; }

private:
    CURL* curl = nullptr;
};
