#include "cloud/Version.h"

#include <cctype>
#include <limits>

namespace MarnCloud
{
namespace
{
// Reads one decimal number the way scanf's %d does (leading white space, an optional sign,
// at least one digit) and moves text past it. False, with text unchanged, when there is no
// number or it does not fit 32 bits.
bool readNumber (const char*& text, std::int32_t& result)
{
    auto* p = text;

    while (std::isspace ((unsigned char) *p))
        ++p;

    bool negative = (*p == '-');

    if (*p == '-' || *p == '+')
        ++p;

    if (! std::isdigit ((unsigned char) *p))
        return false;

    std::int64_t value = 0;
    const std::int64_t limit = negative ? -(std::int64_t) std::numeric_limits<std::int32_t>::min()
                                        : (std::int64_t) std::numeric_limits<std::int32_t>::max();

    for (; std::isdigit ((unsigned char) *p); ++p)
    {
        value = value * 10 + (*p - '0');

        if (value > limit)
            return false;
    }

    result = (std::int32_t) (negative ? -value : value);
    text = p;
    return true;
}

// Reads up to count numbers separated by single dots into fields, stopping at the first
// one that is missing, as scanf does with "%d.%d.%d".
void readDottedNumbers (const char* text, std::int32_t* const* fields, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            if (*text != '.')
                return;

            ++text;
        }

        if (! readNumber (text, *fields[i]))
            return;
    }
}
}

Version::Version (const char* text)
{
    int dots = 0;

    for (auto* p = text; p != nullptr && *p != 0; ++p)
        if (*p == '.')
            ++dots;

    if (dots == 2 || dots == 3)
    {
        major = minor = patch = -1;
        std::int32_t* fields[] { &major, &minor, &patch };
        readDottedNumbers (text, fields, 3);
        invalid = (major < 0 || minor < 0 || patch < 0) ? 1 : 0;
    }
    else if (dots == 1)
    {
        patch = 0;
        major = minor = -1;
        std::int32_t* fields[] { &major, &minor };
        readDottedNumbers (text, fields, 2);
        invalid = (major < 0 || minor < 0) ? 1 : 0;
    }
}

std::string Version::toString() const
{
    if (invalid == 0 && minor == -1)
        return std::to_string (major);

    if (invalid == 0 && patch == -1)
        return std::to_string (major) + "." + std::to_string (minor);

    return std::to_string (major) + "." + std::to_string (minor) + "." + std::to_string (patch);
}

int Version::compare (const Version& other) const
{
    if (major != other.major) return major < other.major ? -1 : 1;
    if (minor != other.minor) return minor < other.minor ? -1 : 1;
    if (patch != other.patch) return patch < other.patch ? -1 : 1;
    return 0;
}
}
