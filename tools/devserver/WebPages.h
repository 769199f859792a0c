#pragma once

#include "DemoCatalogue.h"

#include <string>

// The maker's web pages that the application opens in the browser, as small HTML pages.
namespace WebPages
{
std::string index (const DemoCatalogue& catalogue);
std::string terms();
std::string ssoForm (const std::string& message);
// The one-time code and the link that hands it to the application.
std::string ssoCode (const std::string& email, const std::string& code);
std::string forgotPassword (const std::string& email);
std::string signUp (const std::string& message);
std::string product (const DemoProduct& product, const DemoRelease* latest);
std::string notFound (const std::string& path);
}
