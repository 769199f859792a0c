#pragma once

#include <juce_core/juce_core.h>

#include <string>

// An output stream that appends to a string: the zip builder writes straight into the bytes
// that are served, with no copy out of a memory block.
class StringOutputStream : public juce::OutputStream
{
public:
    explicit StringOutputStream (std::string& targetToUse) : target (targetToUse) {}

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) target.size(); }

    bool write (const void* data, size_t numBytes) override
    {
        target.append (static_cast<const char*> (data), numBytes);
        return true;
    }

private:
    std::string& target;
};
