/*
 * Checks how MarnCloud::Version parses text into its invalid flag and three numbers, how it
 * prints, and how two versions compare. Each parse row also fixes the printed form, so parsing and
 * toString are pinned together. The comparison rows are each checked in both directions.
 */
#include "cloud/Version.h"

#include <gtest/gtest.h>

TEST (Version, ParsesAndPrintsAsTheWholeSystemDoes)
{
    struct Case { const char* text; int invalid, major, minor, patch; const char* printed; };
    // A field that cannot be read becomes -1, and so does each field after it. A field that is
    // left out keeps its default, so "1.x" gives 1, -1, 0. Fewer than two fields or more than four
    // leave 1.0.0.
    const Case cases[] = {
        { "2.5.1", 0, 2, 5, 1, "2.5.1" },
        { "2.5", 0, 2, 5, 0, "2.5.0" },
        { "2.5.1.7", 0, 2, 5, 1, "2.5.1" },
        { " 3. 4.5", 0, 3, 4, 5, "3.4.5" },
        { "+1.2.3", 0, 1, 2, 3, "1.2.3" },
        { "2", 1, 1, 0, 0, "1.0.0" },
        { "", 1, 1, 0, 0, "1.0.0" },
        { "1.2.3.4.5", 1, 1, 0, 0, "1.0.0" },
        { "a.b.c", 1, -1, -1, -1, "-1.-1.-1" },
        { "-1.2.3", 1, -1, 2, 3, "-1.2.3" },
        { "1.x", 1, 1, -1, 0, "1.-1.0" },
        { "2147483647.0.1", 0, 2147483647, 0, 1, "2147483647.0.1" },
        // Numbers beyond 32 bits count as not read, like the rest of the text after them.
        { "99999999999.1.2", 1, -1, -1, -1, "-1.-1.-1" },
        { "1.2147483648.0", 1, 1, -1, -1, "1.-1.-1" },
        { "7.-2147483649", 1, 7, -1, 0, "7.-1.0" },
    };

    for (const auto& c : cases)
    {
        MarnCloud::Version v (c.text);
        EXPECT_EQ (v.invalid, c.invalid) << c.text;
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
        EXPECT_EQ (v.toString(), std::string (c.printed)) << c.text;
    }

    // The default-constructed version is 1.0.0, the same value the too-short and too-long rows
    // fall back to.
    EXPECT_EQ (MarnCloud::Version().toString(), "1.0.0");
}

TEST (Version, ComparesNumbersOnly)
{
    struct Case { const char* a; const char* b; int expected; };
    const Case cases[] = {
        { "1.2.0", "1.10.0", -1 },
        { "2.0.0", "1.9.9", 1 },
        { "1.2", "1.2.0", 0 },
        { "1.2.3", "1.2.4", -1 },
        { "garbage", "1.0.0", 0 },   // the invalid flag takes no part
        { "-1.2.3", "0.0.0", -1 },
    };

    for (const auto& c : cases)
    {
        MarnCloud::Version a (c.a), b (c.b);
        EXPECT_EQ (a.compare (b), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must negate the result, so compare is expected to return exactly
        // -1, 0 or 1 here.
        EXPECT_EQ (b.compare (a), -c.expected) << c.b << " vs " << c.a;
        EXPECT_EQ (a < b, c.expected < 0);
        EXPECT_EQ (a.hasSameNumbers (b), c.expected == 0);
    }
}
