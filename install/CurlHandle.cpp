/*
 * Creates and frees one libcurl easy handle per object, running curl_global_init once for the
 * whole program before any handle is made.
 */
#include "install/CurlHandle.h"

#include <mutex>

namespace
{
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}
}

CurlHandle::CurlHandle()
{
    initialiseCurlOnce();
    curl = curl_easy_init();
}

CurlHandle::~CurlHandle()
{
    if (curl != nullptr)
        curl_easy_cleanup (curl);
}
