#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// One reply of the cloud API. Copies share the parsed JSON, which juce::var counts by
// reference, so the JSON lives as long as any copy.
struct MarnetResponse
{
    std::int32_t statusCode = 0;   // HTTP status; 0 when no connection could be made
    juce::var json;                // the parsed body; void when empty or not JSON
};
