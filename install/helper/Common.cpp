/*
 * Builds, once, a table that maps each helper command selector to the name, default rule and
 * description of its authorization right, then answers lookups against it and registers the
 * missing rights in the system's authorization database. setupAuthorizationRights walks the table
 * through enumerateRightsUsingBlock, so registration covers exactly the rows the table holds.
 * Selectors without a row, such as the version query, map to an empty right name.
 */
#include "install/helper/Common.h"

#include "install/helper/PrivToolProtocol.h"
#include "platform/NSLog.h"

namespace
{
juce::var makeRow (const char* name, const char* rule, const char* description)
{
    // The var takes a reference to the heap object, so the row lives exactly as long as the var
    // that holds it.
    auto* row = new juce::DynamicObject();
    row->setProperty ("authRightName", name);
    row->setProperty ("authRightDefault", rule);
    row->setProperty ("authRightDescription", description);
    return juce::var (row);
}

juce::var makeCommandInfo()
{
    // Each row is keyed by the command's selector string, and that key is what
    // authorizationRightForCommand looks up.
    auto* table = new juce::DynamicObject();
    table->setProperty (PrivToolProtocol::deleteFile,
                        makeRow ("com.Marnholt.Helper.deleteFile", "allow", "ZEL is trying to delete a file."));
    table->setProperty (PrivToolProtocol::moveFile,
                        makeRow ("com.Marnholt.Helper.moveFile", "allow", "ZEL is trying to move a file."));
    table->setProperty (PrivToolProtocol::chmodFile,
                        makeRow ("com.Marnholt.Helper.chmodFile", "allow", "ZEL is trying to make a file executable."));
    table->setProperty (PrivToolProtocol::getVersionFromPlist,
                        makeRow ("com.Marnholt.Helper.getVersionFromPlist", "allow", "ZEL is trying to read version from plist."));
    return juce::var (table);
}
}

const juce::var& Common::commandInfo()
{
    // A function-local static, so the table is built on the first call only, and C++ makes that
    // construction happen once even across threads.
    static const juce::var table = makeCommandInfo();
    return table;
}

juce::String Common::authorizationRightForCommand (const juce::String& selector)
{
    // A juce::Identifier must not be empty, so the empty selector returns "" before any lookup.
    if (selector.isEmpty())
        return {};

    // An unknown selector indexes to a void var, whose toString is "", so a missing row also
    // yields "".
    return commandInfo()[juce::Identifier (selector)]["authRightName"].toString();
}

void Common::enumerateRightsUsingBlock (const RightVisitor& visitor)
{
    // The properties keep insertion order, so the visitor sees deleteFile, moveFile, chmodFile,
    // then getVersionFromPlist.
    for (auto& row : commandInfo().getDynamicObject()->getProperties())
        visitor (row.value["authRightName"].toString(), row.value["authRightDefault"],
                 row.value["authRightDescription"].toString());
}

void Common::setupAuthorizationRights (AuthorizationRef authRef)
{
    enumerateRightsUsingBlock ([authRef] (const juce::String& name, const juce::var& rule, const juce::String& description)
    {
        // Only a right the database reports as denied (not yet defined) is written. Any other
        // status, success included, is logged, and the existing right stays unchanged.
        auto status = AuthorizationRightGet (name.toRawUTF8());

        // The application has no translations, so each description is stored as written.
        if (status == errAuthorizationDenied)
            AuthorizationRightSet (authRef, name.toRawUTF8(), rule.toString(), description, "Common");
        else
            NSLog ("blockErr == " + juce::String (status));
    });
}
