#pragma once

#include "cloud/Error.h"
#include "cloud/MarnCloudProduct.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace MarnCloud
{
// The logged-in account of the cloud API: its bearer token, the logins that obtain it and the
// request for its products. Message thread only; every callback arrives there.
class Account
{
public:
    Account() = default;

    // The bearer token; empty when logged out.
    juce::String token;

    // kAPI_BASE_PATH + "/zel/resources/macos", read at call time.
    juce::URL getResourcesUrl() const;

    // Starts the product-list request; fn gets the records (empty on any failure). Nothing
    // is delivered once the account is gone.
    void fetchProducts (std::function<void (std::vector<MarnCloud::Product>)> fn);

    // Checks the credentials, asks for a token (a password wins over a code), keeps it on
    // success and calls callback exactly once: (success, token, email) or (error, "", "").
    // A reply of status 200 without a token is a failed login (error 200).
    void login (const juce::String& email, const juce::String& password, juce::String code,
                std::function<void (MarnCloud::Error, juce::String token, juce::String email)> callback);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Account)
    JUCE_DECLARE_NON_COPYABLE (Account)
};

// 1 when the e-mail is non-empty with "@" and "."; else 4, plus 8 for a password of at most
// 3 characters without a code.
Error preValidateCredentials (const juce::String& email, const juce::String& password, const juce::String& code);

// 0 -> connectionFailed, 200 -> success, 403 -> forbidden, any other status as it is.
Error getErrorForResponseCode (int status);

// A JSON object of the pairs' string values, in pair order, written by a JSON writer.
juce::String getJSONFromStringPairs (std::vector<std::pair<juce::String, juce::String>> pairs);

// The token request itself: fn gets the token text and the outcome, on the message thread
// (at once, inside this call, when the credentials fail the check).
void getTokenAsync (const juce::String& email, const juce::String& password, const juce::String& code,
                    std::function<void (std::string token, MarnCloud::Error)> fn);
}
