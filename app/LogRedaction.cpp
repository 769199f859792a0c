/*
 * Redaction is a chain of text passes. A quick test skips lines with no trigger word. Otherwise
 * each pass copies the text and swaps every secret value it finds for a mask that carries only the
 * value's length. Each pass runs on the previous pass's output.
 */
#include "app/LogRedaction.h"

namespace LogRedaction
{
juce::String mask (const juce::String& secret)
{
    return "[hidden: " + juce::String (secret.length()) + " characters]";
}

namespace
{
using Predicate = bool (*) (juce::juce_wchar);

bool endsUrlValue (juce::juce_wchar c)
{
    return c == '&' || c == '"' || c == '\'' || c == '>' || c == '<' || juce::CharacterFunctions::isWhitespace (c);
}

bool endsBearerValue (juce::juce_wchar c)
{
    return c == '"' || c == '\'' || c == '>' || c == '<' || juce::CharacterFunctions::isWhitespace (c);
}

// Masks every value that starts right after an occurrence of marker and runs up to the first
// character for which isEnd holds (or to the end of the text).
juce::String maskAfter (const juce::String& text, const juce::String& marker, Predicate isEnd, bool ignoreCase)
{
    juce::String result;
    int pos = 0;

    // Copies the text up to each value's start, then the mask, and resumes after the value; pos
    // always moves past the marker, so the loop ends.
    for (;;)
    {
        int found = ignoreCase ? text.indexOfIgnoreCase (pos, marker) : text.indexOf (pos, marker);

        if (found < 0)
            break;

        int valueStart = found + marker.length();
        int valueEnd = valueStart;

        while (valueEnd < text.length() && ! isEnd (text[valueEnd]))
            ++valueEnd;

        result << text.substring (pos, valueStart);

        // An empty value, as in "code=&x", gets no mask.
        if (valueEnd > valueStart)
            result << mask (text.substring (valueStart, valueEnd));

        pos = valueEnd;
    }

    return result + text.substring (pos);
}

// Masks the string value of every JSON member named key: "key" : "value".
juce::String maskJsonMember (const juce::String& text, const juce::String& key)
{
    const auto quotedKey = "\"" + key + "\"";
    juce::String result;
    int pos = 0;

    for (;;)
    {
        int found = text.indexOf (pos, quotedKey);

        if (found < 0)
            break;

        int i = found + quotedKey.length();

        while (i < text.length() && juce::CharacterFunctions::isWhitespace (text[i]))
            ++i;

        // A quoted key with no colon after it, such as the same word inside a string value, is
        // copied and the search resumes after it.
        if (i >= text.length() || text[i] != ':')
        {
            result << text.substring (pos, i);
            pos = i;
            continue;
        }

        ++i;

        while (i < text.length() && juce::CharacterFunctions::isWhitespace (text[i]))
            ++i;

        // A value that is not a string, as in "code": 42, stays as it is.
        if (i >= text.length() || text[i] != '"')
        {
            result << text.substring (pos, i);
            pos = i;
            continue;
        }

        int valueStart = i + 1;
        int valueEnd = valueStart;

        while (valueEnd < text.length() && text[valueEnd] != '"')
            valueEnd += (text[valueEnd] == '\\') ? 2 : 1;

        // A backslash as the last character steps one past the end; the clamp keeps the substring
        // in range.
        valueEnd = juce::jmin (valueEnd, text.length());
        result << text.substring (pos, valueStart) << mask (text.substring (valueStart, valueEnd));
        pos = valueEnd;
    }

    return result + text.substring (pos);
}

bool endsXmlAttribute (juce::juce_wchar c) { return c == '"'; }
}

juce::String redactSecrets (const juce::String& text)
{
    // The test is broad ("code" also matches "encode"); it only decides whether the passes run at
    // all.
    if (! (text.containsIgnoreCase ("token") || text.containsIgnoreCase ("password")
           || text.containsIgnoreCase ("code") || text.contains ("Bearer ")))
        return text;

    auto result = text;

    for (auto key : { "token", "password", "code" })
        result = maskJsonMember (result, key);

    result = maskAfter (result, " token=\"", endsXmlAttribute, false);
    // Ignores case, so "Code=" counts too; "a?code=1234&x" becomes "a?code=[hidden: 4
    // characters]&x".
    result = maskAfter (result, "code=", endsUrlValue, true);
    result = maskAfter (result, "code%3D", endsUrlValue, true);
    result = maskAfter (result, "Bearer ", endsBearerValue, false);
    return result;
}
}
