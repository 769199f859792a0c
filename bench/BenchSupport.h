#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

// Figures the benchmarks share.
namespace BenchSupport
{
// The middle value of a run's rounds; one slow round does not move it.
inline double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds on the high-resolution clock, for differences.
inline double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}
}
