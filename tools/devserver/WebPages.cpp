/*
 * Builds the HTML of the local web pages as strings. Each public function wraps its body in page,
 * which adds the shared style sheet and uses the title both as the document title and as the
 * heading. Text taken from products and forms is inserted through escape.
 */
#include "WebPages.h"

#include <juce_core/juce_core.h>

namespace WebPages
{
using DemoFiles::escape;

namespace
{
std::string page (const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escape (title) + "</title>"
           "<style>body{font-family:sans-serif;max-width:640px;margin:40px auto;color:#223}"
           "input{display:block;margin:6px 0 12px;padding:6px;width:280px}"
           "a.button{display:inline-block;padding:10px 16px;background:#2b5fa0;color:#fff;text-decoration:none;border-radius:4px}"
           "</style></head><body><h1>" + escape (title) + "</h1>\n" + body + "\n</body></html>\n";
}

// action and button are inserted as given; the callers here pass fixed literals.
std::string credentialsForm (const std::string& action, const std::string& button)
{
    return "<form method=\"post\" action=\"" + action + "\">"
           "<label>E-mail<input name=\"email\" type=\"email\"></label>"
           "<label>Password<input name=\"password\" type=\"password\"></label>"
           "<button type=\"submit\">" + button + "</button></form>";
}
}

// One link per product in catalogue order, which for a generated catalogue is its shuffled order.
std::string index (const DemoCatalogue& catalogue)
{
    std::string list;

    for (const auto& p : catalogue.products())
        list += "<li><a href=\"/products/" + escape (p.name) + "\">" + escape (p.title) + "</a></li>";

    return page ("Marnholt", "<p><a href=\"/sso\">Log in to the helper</a> · <a href=\"/sign-up\">Sign up</a> · "
                             "<a href=\"/terms\">Terms</a></p><ul>" + list + "</ul>");
}

std::string terms()
{
    return page ("Terms of use and privacy policy",
                 "<p>This is the local stand-in of the maker's web site. Using the helper application means "
                 "accepting these terms: products are licensed to the account that bought them, and the "
                 "helper sends the account's e-mail address and login token to the maker's cloud.</p>"
                 "<p>No personal data leaves this computer: the stand-in keeps everything in memory.</p>");
}

std::string ssoForm (const std::string& message)
{
    return page ("Log in to Marnholt Helper",
                 (message.empty() ? "" : "<p><strong>" + escape (message) + "</strong></p>")
                 + credentialsForm ("/sso", "Log in"));
}

// The address is URL-encoded for the link's query, and the whole link is then HTML-escaped for the
// attribute, so an address holding "&" survives both layers.
std::string ssoCode (const std::string& email, const std::string& code)
{
    auto link = "zazirazeri://email=" + juce::URL::addEscapeChars (juce::String (email), true).toStdString()
              + "&code=" + code;
    return page ("Open Marnholt Helper",
                 "<p>Logged in as " + escape (email) + ". Your one-time code is <code id=\"code\">" + code + "</code>.</p>"
                 "<p><a class=\"button\" id=\"open\" href=\"" + escape (link) + "\">Open Marnholt Helper</a></p>");
}

// An empty address shows the form; any other address gets the same confirmation, since no account
// is looked up here.
std::string forgotPassword (const std::string& email)
{
    if (email.empty())
        return page ("Forgot password",
                     "<form method=\"post\" action=\"/forgot-password\"><label>E-mail<input name=\"email\" type=\"email\">"
                     "</label><button type=\"submit\">Send reset link</button></form>");

    return page ("Forgot password", "<p>When an account exists for " + escape (email)
                                    + ", a link to reset its password is on its way.</p>");
}

std::string signUp (const std::string& message)
{
    return page ("Create a Marnholt account",
                 (message.empty() ? "" : "<p><strong>" + escape (message) + "</strong></p>")
                 + credentialsForm ("/sign-up", "Sign up"));
}

// Notes are escaped before line breaks become line-break tags, so the tags themselves stay intact;
// a null latest, as for a beta-only product seen by a customer, leaves the version block out.
std::string product (const DemoProduct& product, const DemoRelease* latest)
{
    std::string body;

    if (product.hasPictures)
        body += "<p><img src=\"/files/images/" + escape (product.name) + "-picture.png\" width=\"600\" height=\"300\"></p>";

    body += "<p>" + escape (product.subtitle) + "</p>";

    if (latest != nullptr)
        body += "<h2>Version " + escape (latest->version) + "</h2><p>"
              + juce::String (escape (latest->notes)).replace ("\n", "<br>").toStdString() + "</p>";

    if (product.hasManual)
        body += "<p><a href=\"/files/manuals/" + escape (product.name) + ".pdf\">Manual (PDF)</a></p>";

    return page (product.title, body);
}

// The requested path is escaped, so a path with markup characters shows as plain text.
std::string notFound (const std::string& path)
{
    return page ("Not found", "<p>Nothing at " + escape (path) + ".</p>");
}
}
