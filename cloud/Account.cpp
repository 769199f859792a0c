/*
 * Talks to the cloud API for logins and product lists. login checks the credentials with
 * preValidateCredentials, then getTokenAsync posts them as JSON built by getJSONFromStringPairs
 * and maps the reply's status through getErrorForResponseCode. The completion stores the token in
 * the Account before handing it on. fetchProducts and login hold only a weak reference to the
 * Account, so a result that arrives after it is destroyed is dropped.
 */
#include "cloud/Account.h"

#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "cloud/MarnProductsRequest.h"
#include "platform/OperatingSystem.h"

namespace MarnCloud
{
Error preValidateCredentials (const juce::String& email, const juce::String& password, const juce::String& code)
{
    // Starts at 1 for an e-mail with "@" and "." and at 5 otherwise; a short password without a
    // code adds 8 below.
    int err = (email.isNotEmpty() && email.contains ("@") && email.contains (".")) ? 1 : 5;

    if (password.length() <= 3 && code.isEmpty())
        err += 8;

    auto result = err == 1 ? err : (err & ~1);
    globalLoggerLog ("extralog, getTokenAsync preValidateCredentials err = " + juce::String (result));
    return static_cast<Error> (result);
}

Error getErrorForResponseCode (int status)
{
    switch (status)
    {
        case 0:   return connectionFailed;
        case 200: return success;
        case 403: return forbidden;
        // Any other status, such as 500, is returned cast to Error with the same number.
        default:  return static_cast<Error> (status);
    }
}

juce::String getJSONFromStringPairs (std::vector<std::pair<juce::String, juce::String>> pairs)
{
    // The var takes ownership of the object, so nothing deletes it here; when a key repeats, the
    // later pair's value replaces the earlier one.
    auto* object = new juce::DynamicObject();
    juce::var json (object);

    for (const auto& pair : pairs)
        object->setProperty (pair.first, pair.second);

    return juce::JSON::toString (json);
}

void getTokenAsync (const juce::String& email, const juce::String& password, const juce::String& code,
                    std::function<void (std::string token, MarnCloud::Error)> fn)
{
    auto checked = preValidateCredentials (email, password, code);

    if (checked != success)
    {
        // Credentials that fail the check never reach the network; fn runs at once, inside this
        // call, with an empty token.
        fn ({}, checked);
        return;
    }

    // A non-empty password selects the password endpoint and leaves the code out; otherwise the
    // code goes to the SSO endpoint.
    const bool withPassword = password.isNotEmpty();
    auto body = withPassword ? getJSONFromStringPairs ({ { "email", email }, { "password", password } })
                             : getJSONFromStringPairs ({ { "email", email }, { "code", code } });
    auto url = juce::URL (kAPI_BASE_PATH + (withPassword ? "/zel/auth" : "/zel/sso_auth")).withPOSTData (body);

    if (withPassword)
    {
        globalLoggerLog ("getAuthURL " + url.toString (true));
    }
    else
    {
        globalLoggerLog ("getSSOAuthURL " + url.toString (true));
        globalLoggerLog ("extralog, getSSOAuthURL json = <" + body + ">");
    }

    globalLoggerLog ("extralog, getTokenAsync url = " + url.toString (true));

    (new MarnetRequest())->performAsync (url, MarnetRequest::Method::post, MarnetRequest::ContentType::json, 10000, {},
                                         [fn = std::move (fn)] (MarnetResponse response)
    {
        auto tokenText = response.json["token"].toString();
        globalLoggerLog ("extralog, getTokenAsync performAsync callback res.code = " + juce::String (response.statusCode));
        globalLoggerLog ("extralog, getErrorForResponseCode = " + juce::String (response.statusCode));
        auto err = getErrorForResponseCode (response.statusCode);

        // A reply that says yes but carries no token cannot log anybody in.
        if (err == success && tokenText.isEmpty())
        {
            globalLoggerLog ("extralog, getTokenAsync reply without token");
            // Turns the success into an error that carries the status, 200, so the caller of login
            // sees a failure.
            err = static_cast<Error> (response.statusCode);
        }

        fn (tokenText.toStdString(), err);
    });
}

juce::URL Account::getResourcesUrl() const
{
    // An OS name without "mac" (in any case) selects "windows".
    auto platform = OperatingSystem::getOperatingSystemName().containsIgnoreCase ("mac") ? "macos" : "windows";
    return juce::URL (kAPI_BASE_PATH + "/zel/resources/" + platform);
}

void Account::fetchProducts (std::function<void (std::vector<MarnCloud::Product>)> fn)
{
    juce::WeakReference<Account> self (this);

    (new MarnProductsRequest())->performAsync (getResourcesUrl(), token,
                                               [self, fn = std::move (fn)] (MarnetResponse response, std::vector<MarnCloud::Product> products)
    {
        globalLoggerLog ("fetchProducts2 res" + juce::String (response.statusCode));

        // The products are delivered whatever the status; only a destroyed Account or an empty fn
        // suppresses the call.
        if (self != nullptr && fn)
            fn (std::move (products));
    });
}

void Account::login (const juce::String& email, const juce::String& password, juce::String code,
                     std::function<void (MarnCloud::Error, juce::String token, juce::String email)> callback)
{
    juce::WeakReference<Account> self (this);

    // email is captured by value, so the callback can still return it after the caller's string
    // has gone.
    auto completion = [self, email, callback = std::move (callback)] (std::string receivedToken, Error err)
    {
        globalLoggerLog ("extralog, login getTokenAsync err = " + juce::String ((int) err));

        // The account's owner, and with it the receiver of the result, is gone.
        if (self == nullptr)
            return;

        if (err == success)
        {
            // The token is stored before callback runs, so code called from the callback already
            // finds self->token set.
            self->token = juce::String (receivedToken);

            if (callback)
                callback (success, self->token, email);
        }
        else if (callback)
        {
            callback (err, {}, {});
        }
    };

    getTokenAsync (email, password, code, std::move (completion));
}
}
