#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Stand-in for the system's authorization services, as far as the helper-tool client and the
// tool use them. The rights database is a small JSON file under the system root
// (AuthorizationDatabase::file()): an object that maps each right's name to its rule
// ("allow", ...), its description and its locale table. There is no user interaction: a
// right whose rule is "allow" is granted, anything else is denied.

using OSStatus = std::int32_t;

constexpr OSStatus errAuthorizationSuccess = 0;
constexpr OSStatus errAuthorizationInvalidRef = -60002;
constexpr OSStatus errAuthorizationDenied = -60005;   // also: the right does not exist
constexpr OSStatus errAuthorizationInternal = -60008;

struct AuthorizationRecord;
using AuthorizationRef = const AuthorizationRecord*;

constexpr int kAuthorizationExternalFormLength = 32;

struct AuthorizationExternalForm
{
    std::uint8_t bytes[kAuthorizationExternalFormLength] {};
};

// Makes an authorization with no rights. It lives until the process ends.
OSStatus AuthorizationCreate (AuthorizationRef* authorization);

// The form of an authorization that can be handed to another process.
OSStatus AuthorizationMakeExternalForm (AuthorizationRef authorization, AuthorizationExternalForm* externalForm);

// errAuthorizationSuccess when the database knows the right, errAuthorizationDenied when it
// does not.
OSStatus AuthorizationRightGet (const char* rightName);

// Creates or replaces a right in the database.
OSStatus AuthorizationRightSet (AuthorizationRef authorization, const char* rightName,
                                const juce::String& rightDefinition, const juce::String& descriptionKey,
                                const juce::String& localeTableName);

namespace AuthorizationDatabase
{
juce::File file();

// The rule of a right; "" when the database does not hold it.
juce::String ruleOf (const juce::String& rightName);

// What the tool asks before it serves a command: a well-formed external form (as hex text)
// and a right whose rule grants it.
OSStatus checkRight (const juce::String& rightName, const juce::String& externalFormHex);
}
