/*
 * Turns a query string into a fault description and keeps a mutex-guarded list of active faults
 * that request handling consumes. parseQuery decodes the fields, parse validates them into a
 * Fault, add and clear change the list, and take finds and uses up the first matching fault.
 */
#include "Faults.h"

#include <juce_core/juce_core.h>

#include <algorithm>

std::map<std::string, std::string> Faults::parseQuery (const std::string& text)
{
    std::map<std::string, std::string> fields;

    // A later duplicate name overwrites an earlier one; a pair without "=" becomes that name with
    // an empty value.
    for (const auto& pair : juce::StringArray::fromTokens (juce::String (text), "&", {}))
    {
        auto name = pair.upToFirstOccurrenceOf ("=", false, false);
        auto value = pair.fromFirstOccurrenceOf ("=", false, false);
        fields[juce::URL::removeEscapeChars (name).toStdString()] = juce::URL::removeEscapeChars (value).toStdString();
    }

    return fields;
}

std::optional<Fault> Faults::parse (const std::map<std::string, std::string>& fields)
{
    static const std::vector<std::string> kinds { "status", "forbidden", "not-json", "no-token",
                                                  "delay", "drop-after", "ignore-range" };
    auto field = [&] (const char* name) { auto it = fields.find (name); return it != fields.end() ? it->second : std::string(); };

    Fault fault;
    fault.kind = field ("kind");

    if (std::find (kinds.begin(), kinds.end(), fault.kind) == kinds.end())
        return std::nullopt;

    if (! field ("path").empty())
        fault.path = field ("path");

    fault.value = juce::String (field ("value")).getLargeIntValue();
    fault.url = field ("url");

    // A missing count, 0, or any value at or below -1 means unlimited; "3" means three uses.
    if (! field ("count").empty())
        fault.count = std::max (-1, juce::String (field ("count")).getIntValue());

    if (fault.count == 0)
        fault.count = -1;

    if (fault.kind == "status" && (fault.value < 100 || fault.value > 599))
        return std::nullopt;

    return fault;
}

void Faults::add (Fault fault)
{
    std::lock_guard<std::mutex> lock (mutex);
    faults.push_back (std::move (fault));
}

void Faults::clear()
{
    std::lock_guard<std::mutex> lock (mutex);
    faults.clear();
}

std::optional<Fault> Faults::take (const std::string& path, const std::vector<std::string>& kinds)
{
    std::lock_guard<std::mutex> lock (mutex);

    for (auto it = faults.begin(); it != faults.end(); ++it)
    {
        // Matches by prefix, so a fault with path /api applies to /api/zel/auth, and the default
        // "/" matches every path.
        if (path.rfind (it->path, 0) != 0 || std::find (kinds.begin(), kinds.end(), it->kind) == kinds.end())
            continue;

        auto fault = *it;

        // Unlimited faults (-1) are never counted down; the returned copy carries the count from
        // before this use.
        if (it->count > 0 && --it->count == 0)
            faults.erase (it);

        return fault;
    }

    return std::nullopt;
}
