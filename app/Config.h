#pragma once

#include <juce_core/juce_core.h>

// Built-in configuration of the application: names, versions, addresses and the default
// plug-in folders. Texts that name system folders stay exactly as the system knows them;
// platform/SystemRoot maps them only where a file is touched.

namespace MarnCloud
{
// The cloud API base in use: the production base, or the test server + "/api" while the
// test server is switched on (MainComponent::setBasePath). Read whenever an address is built.
extern juce::String kAPI_BASE_PATH;
}

extern const juce::String DEFAULT_PATHVALUE_AAX;
extern const juce::String DEFAULT_PATHVALUE_AU;
extern const juce::String DEFAULT_PATHVALUE_VST2;
extern const juce::String DEFAULT_PATHVALUE_VST3;

namespace Config
{
juce::String applicationName();      // "Marnholt Helper"
juce::String applicationVersion();   // "1.0.12"
juce::String wantedHelperVersion();  // the privileged helper tool this build expects and ships
juce::String productionApiBase();    // host + "/api", without a trailing "/"
juce::String developmentServer();    // default of the "testUrl" setting, without "/api"
juce::String webSiteBase();          // the maker's web site: "/sso", "/terms", "/products/..."
juce::String shopSiteBase();         // the maker's shop: "/sign-up"
juce::String termsPageUrl();         // webSiteBase() + "/terms"
juce::String staffEmailDomain();

// True for an address that ends, ignoring case, with "@" and the staff e-mail domain.
bool isStaffEmail (const juce::String& email);
}
