#pragma once

#include <juce_core/juce_core.h>

// Keeps secrets out of the log while leaving the rest of a line as it is: bearer tokens,
// passwords and one-time codes are replaced by a mask that tells only their length.
namespace LogRedaction
{
// "[hidden: N characters]"
juce::String mask (const juce::String& secret);

// Masks, wherever they occur in text:
//  - the string values of the JSON members "token", "password" and "code";
//  - the XML attribute token="...";
//  - the URL parameter code=... (also percent-escaped as code%3D...);
//  - the value after "Bearer ".
juce::String redactSecrets (const juce::String& text);
}
