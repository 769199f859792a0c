#pragma once

#include "platform/SystemRoot.h"

#include <juce_core/juce_core.h>

// What the application and the privileged helper tool say to each other. Each request is one
// JSON object on one line:
//
//     {"id": 7, "selector": "moveFile:toPath:authData:withReply:",
//      "path": "<source>", "toPath": "<destination>", "authData": "<64 hex digits>"}
//
// and the reply is one line with the same "id": {"id": 7, "error": null} for the file commands
// ("error" holds the reason as text when the command was refused or failed), and
// {"id": 7, "version": "1.1.23"} for the two version queries ("version" is null when there is
// none). Paths are the system's own texts ("/Library/..."); the tool maps them under its
// system root.
namespace PrivToolProtocol
{
inline const juce::String label { "com.Marnholt.Helper.PrivTool" };   // job, service and file name

inline const juce::String getVersionWithReply          { "getVersionWithReply:" };
inline const juce::String deleteFile                   { "deleteFile:authData:withReply:" };
inline const juce::String moveFile                     { "moveFile:toPath:authData:withReply:" };
inline const juce::String chmodFile                    { "chmodFile:authData:withReply:" };
inline const juce::String getVersionFromPlist          { "getVersionFromPlist:authData:withReply:" };

// Keys of the messages.
inline const juce::Identifier selectorKey { "selector" };
inline const juce::Identifier pathKey     { "path" };
inline const juce::Identifier toPathKey   { "toPath" };
inline const juce::Identifier authDataKey { "authData" };
inline const juce::Identifier versionKey  { "version" };
inline const juce::Identifier errorKey    { "error" };

// The tool's own log: one line for every command it refused.
inline juce::File toolLogFile() { return SystemRoot::map ("/Library/Logs/com.Marnholt.Helper.PrivTool.log"); }
}
