#pragma once

#include "platform/Authorization.h"

#include <juce_core/juce_core.h>

#include <functional>

// The authorization rights of the helper tool's commands and their registration in the
// system's authorization database.
class Common
{
public:
    // The rights table: for each command selector (e.g. "deleteFile:authData:withReply:") an
    // object with "authRightName", "authRightDefault" and "authRightDescription". Built once.
    static const juce::var& commandInfo();

    // The "authRightName" of a command; "" for a selector without a row (the version query).
    static juce::String authorizationRightForCommand (const juce::String& selector);

    using RightVisitor = std::function<void (const juce::String& authRightName, const juce::var& authRightDefault,
                                             const juce::String& authRightDescription)>;

    // Calls visitor once per row, in the table's order.
    static void enumerateRightsUsingBlock (const RightVisitor& visitor);

    // Registers every right of the table that the database does not know yet.
    static void setupAuthorizationRights (AuthorizationRef authRef);

    Common() = delete;
};
