#include "platform/Authorization.h"

#include "platform/SystemRoot.h"

#include <memory>
#include <mutex>
#include <vector>

struct AuthorizationRecord
{
    AuthorizationExternalForm externalForm;
};

namespace
{
std::mutex& databaseLock()
{
    static std::mutex lock;
    return lock;
}

// Authorizations stay valid for the whole process, as the client expects of them; the
// records are owned here so that nothing has to free them.
AuthorizationRef makeRecord()
{
    static std::mutex lock;
    static std::vector<std::unique_ptr<AuthorizationRecord>> records;

    auto record = std::make_unique<AuthorizationRecord>();
    juce::Random random;

    for (auto& byte : record->externalForm.bytes)
        byte = (std::uint8_t) random.nextInt (256);

    std::lock_guard<std::mutex> guard (lock);
    records.push_back (std::move (record));
    return records.back().get();
}

// Reads the whole database; false when the file exists but cannot be read as one.
bool readDatabase (juce::var& rights)
{
    auto file = AuthorizationDatabase::file();

    if (! file.existsAsFile())
    {
        rights = juce::var (new juce::DynamicObject());
        return true;
    }

    rights = juce::JSON::parse (file);
    return rights.isObject();
}
}

OSStatus AuthorizationCreate (AuthorizationRef* authorization)
{
    if (authorization == nullptr)
        return errAuthorizationInvalidRef;

    *authorization = makeRecord();
    return errAuthorizationSuccess;
}

OSStatus AuthorizationMakeExternalForm (AuthorizationRef authorization, AuthorizationExternalForm* externalForm)
{
    if (authorization == nullptr || externalForm == nullptr)
        return errAuthorizationInvalidRef;

    *externalForm = authorization->externalForm;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationRightGet (const char* rightName)
{
    std::lock_guard<std::mutex> guard (databaseLock());
    juce::var rights;

    if (! readDatabase (rights))
        return errAuthorizationInternal;

    return rights.hasProperty (juce::Identifier (rightName)) ? errAuthorizationSuccess : errAuthorizationDenied;
}

OSStatus AuthorizationRightSet (AuthorizationRef authorization, const char* rightName,
                                const juce::String& rightDefinition, const juce::String& descriptionKey,
                                const juce::String& localeTableName)
{
    if (authorization == nullptr)
        return errAuthorizationInvalidRef;

    std::lock_guard<std::mutex> guard (databaseLock());
    juce::var rights;

    if (! readDatabase (rights))
        return errAuthorizationInternal;

    auto* right = new juce::DynamicObject();
    right->setProperty ("rule", rightDefinition);
    right->setProperty ("description", descriptionKey);
    right->setProperty ("localeTable", localeTableName);
    rights.getDynamicObject()->setProperty (juce::Identifier (rightName), juce::var (right));

    auto file = AuthorizationDatabase::file();
    file.getParentDirectory().createDirectory();

    // Written through a temporary file and a rename, so the tool never reads half a database.
    return file.replaceWithText (juce::JSON::toString (rights)) ? errAuthorizationSuccess : errAuthorizationInternal;
}

namespace AuthorizationDatabase
{
juce::File file()
{
    return SystemRoot::root().getChildFile ("var/db/authorization-rights.json");
}

juce::String ruleOf (const juce::String& rightName)
{
    std::lock_guard<std::mutex> guard (databaseLock());
    juce::var rights;

    if (rightName.isEmpty() || ! readDatabase (rights))
        return {};

    return rights[juce::Identifier (rightName)]["rule"].toString();
}

OSStatus checkRight (const juce::String& rightName, const juce::String& externalFormHex)
{
    if (externalFormHex.length() != 2 * kAuthorizationExternalFormLength
        || ! externalFormHex.containsOnly ("0123456789abcdefABCDEF"))
        return errAuthorizationInvalidRef;

    return ruleOf (rightName) == "allow" ? errAuthorizationSuccess : errAuthorizationDenied;
}
}
