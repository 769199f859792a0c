#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace MarnCloud
{
// A version as the whole system compares, prints and parses it. Text that does not parse
// gives {invalid 1, 1, 0, 0}, which prints as 1.0.0.
struct Version
{
    std::int32_t invalid = 1;
    std::int32_t major = 1;
    std::int32_t minor = 0;
    std::int32_t patch = 0;

    Version() = default;

    // "2.5.1" (a fourth number is ignored) or "2.5" (patch 0); anything else is invalid.
    // A number that overflows 32 bits counts as not read.
    explicit Version (const char* text);
    explicit Version (const juce::String& text) : Version (text.toRawUTF8()) {}

    // Three numbers joined by "."; a valid version holding -1 parts prints shorter.
    std::string toString() const;

    // Compares major, then minor, then patch as signed integers; the invalid flag takes no
    // part. Negative, zero or positive.
    int compare (const Version& other) const;
    bool hasSameNumbers (const Version& other) const { return compare (other) == 0; }
    bool operator< (const Version& other) const { return compare (other) < 0; }
    bool operator> (const Version& other) const { return compare (other) > 0; }
};
}
