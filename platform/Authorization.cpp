#include "platform/Authorization.h"

#include "platform/SystemRoot.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/stat.h>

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

// The database as last parsed, with the identity of the file it came from: the tool checks
// a right before every command, and the file rarely changes between them.
struct ParsedDatabase
{
    juce::String path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified {};
    juce::var rights;

    bool isOf (const juce::String& filePath, const struct stat& info) const
    {
        return rights.isObject() && path == filePath && device == info.st_dev && inode == info.st_ino
            && size == info.st_size && modified.tv_sec == info.st_mtim.tv_sec && modified.tv_nsec == info.st_mtim.tv_nsec;
    }
};

// Reads the whole database; false when the file exists but cannot be read as one. Called
// under databaseLock(). The rights object is shared with the cache: a caller that changes it
// works on a clone.
bool readDatabase (juce::var& rights)
{
    static ParsedDatabase parsed;
    auto file = AuthorizationDatabase::file();
    auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
    {
        rights = juce::var (new juce::DynamicObject());
        return true;
    }

    if (parsed.isOf (path, info))
    {
        rights = parsed.rights;
        return true;
    }

    rights = juce::JSON::parse (file);

    if (! rights.isObject())
        return false;

    // File times advance in clock ticks: a file written a moment ago can be written again
    // without its identity changing, so it is kept only once it has been quiet for a while.
    if (info.st_mtim.tv_sec + 1 < ::time (nullptr))
        parsed = { path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, rights };

    return true;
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
    juce::var cached;

    if (! readDatabase (cached))
        return errAuthorizationInternal;

    auto rights = cached.clone();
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
