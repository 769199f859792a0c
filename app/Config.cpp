/*
 * Values fixed at build time, most taken from build macros, plus the one mutable setting, the API
 * base, from which every request address is built.
 */
#include "app/Config.h"

#include <BuildConfig.h>

namespace MarnCloud
{
// Starts at the production base; MainComponent::setBasePath rewrites it after the settings are
// read.
juce::String kAPI_BASE_PATH { MARNHOLT_API_BASE };
}

const juce::String DEFAULT_PATHVALUE_AAX { "/Library/Application Support/Avid/Audio/Plug-Ins/" };
const juce::String DEFAULT_PATHVALUE_AU { "/Library/Audio/Plug-Ins/Components/" };
const juce::String DEFAULT_PATHVALUE_VST2 { "/Library/Audio/Plug-Ins/VST/" };
const juce::String DEFAULT_PATHVALUE_VST3 { "/Library/Audio/Plug-Ins/VST3/" };

namespace Config
{
juce::String applicationName()     { return "Marnholt Helper"; }
juce::String applicationVersion()  { return MARNHOLT_APP_VERSION; }
juce::String wantedHelperVersion() { return "1.1.23"; }
juce::String productionApiBase()   { return MARNHOLT_API_BASE; }
juce::String developmentServer()   { return MARNHOLT_DEV_SERVER; }
juce::String webSiteBase()         { return MARNHOLT_WEB_BASE; }
juce::String shopSiteBase()        { return MARNHOLT_SHOP_BASE; }
juce::String termsPageUrl()        { return webSiteBase() + "/terms"; }
juce::String staffEmailDomain()    { return MARNHOLT_STAFF_DOMAIN; }

bool isStaffEmail (const juce::String& email)
{
    return email.endsWithIgnoreCase ("@" + staffEmailDomain());
}
}
