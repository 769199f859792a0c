#include "CloudServer.h"

#include "AppArchive.h"
#include "WebPages.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
// The request log keeps at most this many entries; record drops the oldest beyond it.
constexpr size_t maxRecordedRequests = 500;
// serveFile writes at most this many bytes per provider call, so a large file goes out over
// several calls.
constexpr size_t fileChunkBytes = 64 * 1024;

// Every key for accounts, tokens, codes and overrides goes through this, so e-mail lookups ignore
// case.
std::string lowerCase (const std::string& text)
{
    return juce::String (text).toLowerCase().toStdString();
}

// The var holds the reference-counted DynamicObject, so no delete is needed.
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* object = new juce::DynamicObject();

    for (const auto& m : members)
        object->setProperty (m.first, m.second);

    return juce::var (object);
}

// A query or form parameter, or empty when absent, so a missing field and an empty one are treated
// alike.
std::string field (const httplib::Request& req, const char* name)
{
    return req.has_param (name) ? req.get_param_value (name) : std::string();
}
}

// Built once on first call; the second entry is the only staff account, which sees staff-only
// products, beta releases and the internal application offer.
const std::vector<CloudServer::Account>& CloudServer::demoAccounts()
{
    static const std::vector<Account> list {
        { "demo@example.com", "marnholt", false },
        { "staff@marnholt.example", "marnholt", true }
    };
    return list;
}

// Seeds the token and code generator from the system's random device, copies the demo accounts
// under lower-case keys and registers every route before the logger and error handler are set.
CloudServer::CloudServer (DemoCatalogue catalogueToServe)
    : catalogue (std::move (catalogueToServe)), random (std::random_device {}())
{
    for (const auto& a : demoAccounts())
        accounts[lowerCase (a.email)] = a;

    addApiRoutes();
    addWebRoutes();
    addFileRoutes();
    addControlRoutes();

    server.set_logger ([] (const Request& req, const Response& res)
    {
        std::printf ("%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        std::fflush (stdout);
    });

    // Only a 404 that no handler filled, in practice an unmatched path, gets a body here; handlers
    // that sent their own 404 keep it. API paths get a JSON error, everything else the HTML
    // not-found page.
    server.set_error_handler ([] (const Request& req, Response& res)
    {
        if (res.status != 404 || ! res.body.empty())
            return;

        if (req.path.rfind ("/api/", 0) == 0)
            sendError (res, 404, "no such endpoint");
        else
            sendHtml (res, 404, WebPages::notFound (req.path));
    });
}

bool CloudServer::bind (int portToUse)
{
    // Port 0 lets the server choose a free port and report it, or -1 on failure; a fixed port is
    // kept only when binding works, so port() is -1 after any failure.
    if (portToUse == 0)
        boundPort = server.bind_to_any_port ("127.0.0.1");
    else
        boundPort = server.bind_to_port ("127.0.0.1", portToUse) ? portToUse : -1;

    return boundPort > 0;
}

void CloudServer::run()
{
    // Blocks in the accept loop; bind must have succeeded first.
    server.listen_after_bind();
}

// Touching each release through archiveOf fills the file cache, so productRecord's filesize, which
// needs the built archive, does not have to zip on the first list request.
void CloudServer::prepareArchives()
{
    for (const auto& p : catalogue.products())
        for (const auto& r : p.releases)
            archiveOf (p, r);
}

//==============================================================================
void CloudServer::route (const char* method, const std::string& pattern, Area area, Handler handler)
{
    // Order matters: the request is logged before any fault, so tests see requests even when they
    // are delayed or failed, and a reply fault answers before the header check, so a faulted path
    // fails even without the API headers.
    auto wrapped = [this, area, handler] (const Request& req, Response& res)
    {
        if (area != Area::control)
        {
            record (req);

            // A delay fault sleeps this request's thread for its value in milliseconds and then
            // lets the request go on to the other checks.
            if (auto delay = faults.take (req.path, { "delay" }))
                std::this_thread::sleep_for (std::chrono::milliseconds (delay->value));

            if (applyReplyFaults (req, res))
                return;
        }

        if (area == Area::api && ! checkApiHeaders (req, res))
            return;

        handler (req, res);
    };

    // The control interface answers both methods, so that a plain GET (a browser, curl
    // without a body) can switch faults as well.
    if (std::string (method) == "GET" || area == Area::control)
        server.Get (pattern, wrapped);

    if (std::string (method) == "POST" || area == Area::control)
        server.Post (pattern, wrapped);
}

void CloudServer::record (const Request& req)
{
    // Header names are lower-cased and repeated headers joined with ", ", so a request carrying
    // Accept twice shows up as one accept entry holding both values.
    auto* headers = new juce::DynamicObject();

    for (const auto& h : req.headers)
    {
        juce::Identifier name (lowerCase (h.first));
        auto previous = headers->getProperty (name).toString();
        headers->setProperty (name, previous.isEmpty() ? juce::String (h.second) : previous + ", " + juce::String (h.second));
    }

    auto entry = makeObject ({ { "method", juce::String (req.method) },
                               { "path", juce::String (req.path) },
                               { "headers", juce::var (headers) },
                               { "body", juce::String (req.body) } });

    // The entry is built before the lock is taken, so only the push and trim hold it.
    std::lock_guard<std::mutex> lock (stateMutex);
    recorded.push_back (entry);

    while (recorded.size() > maxRecordedRequests)
        recorded.pop_front();
}

bool CloudServer::applyReplyFaults (const Request& req, Response& res)
{
    // At most one reply fault is applied per request, taken from these three kinds; anything that
    // is neither status nor forbidden answers an HTML page with 200, so a client expecting JSON
    // fails to parse it.
    auto fault = faults.take (req.path, { "status", "forbidden", "not-json" });

    if (! fault)
        return false;

    // A status fault uses its value as the HTTP status, e.g. value 503 gives 503 with a JSON error
    // body; forbidden gives 403, with "update required" and the url when the fault carries one.
    if (fault->kind == "status")
        sendError (res, (int) fault->value, "fault switched on for this path");
    else if (fault->kind == "forbidden")
        sendJson (res, 403, fault->url.empty() ? makeObject ({ { "error", "forbidden" } })
                                               : makeObject ({ { "error", "update required" }, { "url", juce::String (fault->url) } }));
    else
        sendHtml (res, 200, "<html><body>Service temporarily unavailable</body></html>");

    return true;
}

bool CloudServer::checkApiHeaders (const Request& req, Response& res)
{
    // Every API route needs a non-empty zel-version header, whatever its value, and platform
    // exactly "macOS", case included.
    if (req.get_header_value ("zel-version").empty())
    {
        sendError (res, 400, "missing header zel-version");
        return false;
    }

    if (req.get_header_value ("platform") != "macOS")
    {
        sendError (res, 400, "header platform must be macOS");
        return false;
    }

    return true;
}

bool CloudServer::checkJsonBody (const Request& req, Response& res, juce::var& body)
{
    // Any Content-Type starting with application/json passes, so "application/json; charset=utf-8"
    // is accepted; the body must then parse to an object, so an array or unparsable text gives
    // 400.
    if (req.get_header_value ("Content-Type").rfind ("application/json", 0) != 0)
    {
        sendError (res, 415, "the body must be application/json");
        return false;
    }

    body = juce::JSON::parse (juce::String (req.body));

    if (! body.isObject())
    {
        sendError (res, 400, "the body must be a JSON object");
        return false;
    }

    return true;
}

const CloudServer::Account* CloudServer::accountForBearer (const Request& req, Response& res)
{
    // Only "Bearer " followed by a token from issueToken is accepted; otherwise the 401 is written
    // here and callers just return on null.
    const std::string prefix = "Bearer ";
    auto header = req.get_header_value ("Authorization");

    if (header.rfind (prefix, 0) == 0)
    {
        std::lock_guard<std::mutex> lock (stateMutex);
        auto it = tokens.find (header.substr (prefix.size()));

        // The pointer stays valid after the lock is released because std::map keeps element
        // addresses stable across later inserts.
        if (it != tokens.end())
            return &accounts[it->second];
    }

    sendError (res, 401, "not logged in");
    return nullptr;
}

//==============================================================================
void CloudServer::addApiRoutes()
{
    // Both login routes share login; the flag selects a one-time code instead of a password.
    route ("POST", "/api/zel/auth", Area::api, [this] (auto& req, auto& res) { login (req, res, false); });
    route ("POST", "/api/zel/sso_auth", Area::api, [this] (auto& req, auto& res) { login (req, res, true); });
    // The capture group is the platform segment, checked in productList.
    route ("GET", R"(/api/zel/resources/([^/]+))", Area::api, [this] (auto& req, auto& res) { productList (req, res); });
    route ("POST", "/api/zel/getPluginResourceURL", Area::api, [this] (auto& req, auto& res) { pluginUrl (req, res); });
    route ("POST", "/api/zel/getManualResourceURL", Area::api, [this] (auto& req, auto& res) { manualUrl (req, res); });
    route ("GET", "/api/zel/getLatestInternalZEL", Area::api, [this] (auto& req, auto& res) { latestInternal (req, res); });
}

void CloudServer::login (const Request& req, Response& res, bool withCode)
{
    juce::var body;

    if (! checkJsonBody (req, res, body))
        return;

    // Lower-cased so it matches the account keys and the code map, which both store lower case.
    auto email = lowerCase (body["email"].toString().toStdString());

    // A no-token fault answers 200 with only a message, before any credential check.
    if (faults.take (req.path, { "no-token" }))
    {
        sendJson (res, 200, makeObject ({ { "message", "logged in" } }));
        return;
    }

    bool accepted = false;

    {
        std::lock_guard<std::mutex> lock (stateMutex);

        if (withCode)
        {
            auto it = codes.find (body["code"].toString().toStdString());
            accepted = it != codes.end() && it->second == email;

            if (accepted)
                codes.erase (it);   // a code logs in once
        }
        else
        {
            auto it = accounts.find (email);
            // The password comparison is exact and case-sensitive, unlike the e-mail.
            accepted = it != accounts.end() && it->second.password == body["password"].toString().toStdString();
        }
    }

    if (! accepted)
    {
        sendError (res, 401, withCode ? "invalid or used code" : "invalid e-mail address or password");
        return;
    }

    // Each successful login gets a fresh token; earlier tokens for the account stay valid.
    sendJson (res, 200, makeObject ({ { "token", juce::String (issueToken (email)) } }));
}

void CloudServer::productList (const Request& req, Response& res)
{
    // Only the lower-case segment is served; /api/zel/resources/macOS gets 404.
    if (req.matches[1] != "macos")
    {
        sendError (res, 404, "no products for this platform");
        return;
    }

    auto* account = accountForBearer (req, res);

    if (account == nullptr)
        return;

    {
        std::lock_guard<std::mutex> lock (stateMutex);
        // An override set through /__control/catalogue replaces the whole reply with its raw
        // bytes, unchecked and without building any archive.
        auto it = listOverrides.find (lowerCase (account->email));

        if (it != listOverrides.end())
        {
            res.status = 200;
            res.set_content (it->second, "application/json");
            return;
        }
    }

    juce::Array<juce::var> list;
    auto base = baseUrl (req);

    // Staff get beta releases as latest; a product with no release the account may see is left out
    // of the list.
    for (auto* p : productsOf (*account))
        if (auto* release = DemoCatalogue::latestFor (*p, account->staff))
            list.add (productRecord (*p, *release, base));

    sendJson (res, 200, list);
}

void CloudServer::pluginUrl (const Request& req, Response& res)
{
    // Authentication is checked before the body, so a missing token gives 401 even when the body
    // is not JSON.
    auto* account = accountForBearer (req, res);
    juce::var body;

    if (account == nullptr || ! checkJsonBody (req, res, body))
        return;

    auto name = body["name"].toString().toStdString();
    const DemoProduct* product = nullptr;

    // A product matches by its name or its request name; when several match, the last in catalogue
    // order wins.
    for (auto* p : productsOf (*account))
        if (p->name == name || DemoCatalogue::requestNameOf (*p) == name)
            product = p;

    if (product == nullptr)
    {
        sendError (res, 404, "the account has no product " + name);
        return;
    }

    auto version = body["version"].toString().toStdString();
    // An empty version means the latest the account may see; an explicit beta version is still
    // refused for non-staff accounts, with the same 404 as an unknown version.
    auto* release = version.empty() ? DemoCatalogue::latestFor (*product, account->staff)
                                    : DemoCatalogue::findRelease (*product, version);

    if (release == nullptr || (release->beta && ! account->staff))
    {
        sendError (res, 404, "no release " + version + " of " + name);
        return;
    }

    sendJson (res, 200, makeObject ({ { "url", juce::String (baseUrl (req) + "/files/" + DemoCatalogue::archivePath (*product, *release)) } }));
}

void CloudServer::manualUrl (const Request& req, Response& res)
{
    auto* account = accountForBearer (req, res);
    juce::var body;

    if (account == nullptr || ! checkJsonBody (req, res, body))
        return;

    // The product is looked up in the whole catalogue, not only among the account's products.
    auto* product = catalogue.find (body["name"].toString().toStdString());

    if (product == nullptr || ! product->hasManual)
    {
        sendError (res, 404, "no manual for this product");
        return;
    }

    // fileAt turns this path back into the product name to build the PDF.
    sendJson (res, 200, makeObject ({ { "url", juce::String (baseUrl (req) + "/files/manuals/" + product->name + ".pdf") } }));
}

void CloudServer::latestInternal (const Request& req, Response& res)
{
    auto* account = accountForBearer (req, res);

    if (account == nullptr)
        return;

    // Only staff are told about the application update; others get 403 even when a bundle exists.
    if (! account->staff)
    {
        sendError (res, 403, "staff only");
        return;
    }

    auto offer = AppArchive::latestInternal();

    // AppArchive reports an empty version when no bundle was set, which becomes 404 here.
    if (offer.version.empty())
    {
        sendError (res, 404, "no application bundle to offer");
        return;
    }

    sendJson (res, 200, makeObject ({ { "url", juce::String (baseUrl (req) + "/files/app/app.zip") },
                                      { "version", juce::String (offer.version) },
                                      { "build", juce::String (offer.build) } }));
}

juce::var CloudServer::productRecord (const DemoProduct& p, const DemoRelease& release, const std::string& base)
{
    // The var takes ownership of the object at once, so it is released with the record.
    auto* o = new juce::DynamicObject();
    juce::var record (o);

    o->setProperty ("title", juce::String (p.title));

    if (! p.subtitle.empty())
        o->setProperty ("subtitle", juce::String (p.subtitle));

    o->setProperty ("name", juce::String (p.name));
    o->setProperty ("local_key_name", juce::String (p.key));

    if (p.hasPictures)
    {
        o->setProperty ("icon", juce::String (base + "/files/images/" + p.name + "-icon.png"));
        o->setProperty ("ui_image", juce::String (base + "/files/images/" + p.name + "-picture.png"));
    }

    o->setProperty ("version", juce::String (release.version));
    // Each product chooses whether build goes out as a JSON number or a string; with
    // buildAsNumber, "42" becomes 42.
    o->setProperty ("build", p.buildAsNumber ? juce::var (juce::String (release.build).getIntValue()) : juce::var (juce::String (release.build)));
    o->setProperty ("build_group", release.beta ? "beta" : "public");
    o->setProperty ("beta", release.beta);
    o->setProperty ("public", p.isPublic);
    o->setProperty ("category", juce::String (p.category));

    // Parents, as name and title pairs, are listed only for the extension category.
    if (p.category == "extension")
    {
        juce::Array<juce::var> parents;

        for (const auto& parent : p.parents)
            parents.add (makeObject ({ { "name", juce::String (parent.first) }, { "title", juce::String (parent.second) } }));

        o->setProperty ("parents", parents);
    }

    juce::Array<juce::var> contents;

    for (const auto& entry : DemoCatalogue::contents (p))
        contents.add (juce::String (entry));

    o->setProperty ("contents", contents);
    o->setProperty ("product_page_url", juce::String (base + "/products/" + p.name));
    o->setProperty ("has_manual", p.hasManual);
    o->setProperty ("release_notes", juce::String (release.notes));
    // The size comes from the real archive, so this call builds and caches it if prepareArchives
    // did not.
    o->setProperty ("filesize", (juce::int64) archiveOf (p, release)->size());
    return record;
}

// Staff own every product; other accounts own everything not marked staff-only.
std::vector<const DemoProduct*> CloudServer::productsOf (const Account& account) const
{
    std::vector<const DemoProduct*> owned;

    for (const auto& p : catalogue.products())
        if (account.staff || ! p.staffOnly)
            owned.push_back (&p);

    return owned;
}

//==============================================================================
void CloudServer::addWebRoutes()
{
    // Web routes are logged and take faults but skip the API header check.
    route ("GET", "/", Area::web, [this] (auto&, auto& res) { sendHtml (res, 200, WebPages::index (catalogue)); });
    route ("GET", "/terms", Area::web, [] (auto&, auto& res) { sendHtml (res, 200, WebPages::terms()); });
    route ("GET", "/sso", Area::web, [this] (auto& req, auto& res) { issueSsoCode (req, res); });
    route ("POST", "/sso", Area::web, [this] (auto& req, auto& res) { issueSsoCode (req, res); });
    route ("GET", "/forgot-password", Area::web, [] (auto& req, auto& res) { sendHtml (res, 200, WebPages::forgotPassword (field (req, "email"))); });
    route ("POST", "/forgot-password", Area::web, [] (auto& req, auto& res) { sendHtml (res, 200, WebPages::forgotPassword (field (req, "email"))); });
    route ("GET", "/sign-up", Area::web, [] (auto&, auto& res) { sendHtml (res, 200, WebPages::signUp ({})); });
    route ("POST", "/sign-up", Area::web, [this] (auto& req, auto& res) { signUp (req, res); });

    route ("GET", R"(/products/([^/]+))", Area::web, [this] (auto& req, auto& res)
    {
        // The product page shows the latest public release only, whoever asks.
        if (auto* p = catalogue.find (req.matches[1]))
            sendHtml (res, 200, WebPages::product (*p, DemoCatalogue::latestFor (*p, false)));
        else
            sendHtml (res, 404, WebPages::notFound (req.path));
    });

    // "/redirect/<n>/<path>" answers with n redirects before it reaches <path>.
    auto redirect = [] (const Request& req, Response& res)
    {
        // The pattern allows one to three digits; e.g. /redirect/3/files/x goes to
        // /redirect/2/files/x, /redirect/1/files/x and then /files/x, three 302s in all, while 0
        // or 1 redirects straight to the path.
        auto hops = std::stoi (req.matches[1]);
        auto rest = req.matches[2].str();
        res.set_redirect (hops > 1 ? "/redirect/" + std::to_string (hops - 1) + rest : rest, 302);
    };
    route ("GET", R"(/redirect/(\d{1,3})(/.*))", Area::web, redirect);
    route ("POST", R"(/redirect/(\d{1,3})(/.*))", Area::web, redirect);
}

void CloudServer::issueSsoCode (const Request& req, Response& res)
{
    // The form is shown for a GET without e-mail; a POST with an empty e-mail falls through to the
    // lookup and gets the 401 form.
    auto email = field (req, "email");

    if (email.empty() && req.method == "GET")
    {
        sendHtml (res, 200, WebPages::ssoForm ({}));
        return;
    }

    auto* account = findAccount (email);

    // The e-mail is matched without case, the password exactly.
    if (account == nullptr || account->password != field (req, "password"))
    {
        sendHtml (res, 401, WebPages::ssoForm ("Invalid e-mail address or password."));
        return;
    }

    // The code is issued for the stored e-mail and shown on the page; it logs in once through
    // /api/zel/sso_auth.
    sendHtml (res, 200, WebPages::ssoCode (account->email, issueCode (account->email)));
}

void CloudServer::signUp (const Request& req, Response& res)
{
    auto email = field (req, "email");
    auto password = field (req, "password");

    // The length is counted in characters through juce::String, and the address only needs an @
    // somewhere.
    if (email.find ('@') == std::string::npos || juce::String (password).length() < 4)
    {
        sendHtml (res, 400, WebPages::signUp ("Enter an e-mail address and a password of at least 4 characters."));
        return;
    }

    {
        std::lock_guard<std::mutex> lock (stateMutex);

        // Check and insert happen under one lock, so two sign-ups for the same address cannot both
        // succeed; the stored e-mail keeps its case, the key is lower case and new accounts are
        // never staff.
        if (accounts.count (lowerCase (email)) != 0)
        {
            sendHtml (res, 409, WebPages::signUp ("An account for this address exists already."));
            return;
        }

        accounts[lowerCase (email)] = { email, password, false };
    }

    sendHtml (res, 200, WebPages::ssoForm ("Account created. Log in to open the helper."));
}

//==============================================================================
void CloudServer::addFileRoutes()
{
    // Everything after /files/ goes to fileAt, which decides by prefix and suffix.
    route ("GET", R"(/files/(.+))", Area::web, [this] (auto& req, auto& res) { serveFile (req, res); });
}

void CloudServer::serveFile (const Request& req, Response& res)
{
    const std::string path = req.matches[1];
    // Null means the path names no file the catalogue can produce.
    auto data = fileAt (path);

    if (data == nullptr)
    {
        sendHtml (res, 404, WebPages::notFound (req.path));
        return;
    }

    // The server answers Range requests itself (206 with Content-Range); forgetting the
    // requested ranges makes it send the whole file with 200, as a server without Range
    // support does. The request object is the server's own, not a constant.
    if (faults.take (req.path, { "ignore-range" }))
        const_cast<Request&> (req).ranges.clear();

    // -1 means no limit.
    long long dropAfter = -1;

    if (auto drop = faults.take (req.path, { "drop-after" }))
        dropAfter = drop->value;

    // Shared with the provider lambda, which the server calls repeatedly, so the count of bytes
    // sent survives between calls.
    auto sent = std::make_shared<long long> (0);

    res.set_content_provider (data->size(), contentTypeOf (path),
                              [data, dropAfter, sent] (size_t offset, size_t length, httplib::DataSink& sink)
    {
        // E.g. drop-after 100000 sends 65536, then 34464, then the third call finds nothing left,
        // waits and returns false, which stops the body after exactly 100000 bytes.
        auto count = (long long) std::min (length, fileChunkBytes);

        if (dropAfter >= 0)
        {
            count = std::min (count, dropAfter - *sent);

            if (count <= 0)
            {
                // Give the client time to take what was sent, as a connection that breaks
                // in the middle of a long transfer does; then close it mid-body.
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                return false;
            }
        }

        sink.write (data->data() + offset, (size_t) count);
        *sent += count;
        return true;
    });
}

CloudServer::Bytes CloudServer::fileAt (const std::string& path)
{
    const juce::String p (path);
    // The part after the first slash minus its four-character extension: "images/pad-icon.png"
    // gives "pad-icon", "plugins/pad-1.2.zip" gives "pad-1.2".
    const auto stem = p.fromFirstOccurrenceOf ("/", false, false).dropLastCharacters (4);

    // The application archive is kept by AppArchive, not in this cache.
    if (p == "app/app.zip")
        return AppArchive::archive();

    if (p.startsWith ("images/") && p.endsWith (".png"))
        return cached (path, [&] { return imageOf (stem); });

    if (p.startsWith ("manuals/") && p.endsWith (".pdf"))
        return cached (path, [&] { return manualOf (stem); });

    if ((p.startsWith ("plugins/") || p.startsWith ("expansions/")) && p.endsWith (".zip"))
    {
        // The last dash splits name from version, so a name with dashes still works: "my-pad-1.2"
        // gives product "my-pad" and version "1.2".
        auto* product = catalogue.find (stem.upToLastOccurrenceOf ("-", false, false).toStdString());
        auto* release = product != nullptr ? DemoCatalogue::findRelease (*product, stem.fromLastOccurrenceOf ("-", false, false).toStdString())
                                           : nullptr;

        // The rebuilt path must equal the requested one, so the same stem under the other folder,
        // or any path the catalogue would not produce, gives null.
        if (release != nullptr && DemoCatalogue::archivePath (*product, *release) == path)
            return archiveOf (*product, *release);
    }

    return nullptr;
}

// "<name>-icon" or "<name>-picture".
CloudServer::Bytes CloudServer::imageOf (const juce::String& stem) const
{
    // Split by the last dash as in fileAt; a product without pictures, or a kind other than icon
    // or picture, gives null, which cached does not keep.
    auto* product = catalogue.find (stem.upToLastOccurrenceOf ("-", false, false).toStdString());
    auto kind = stem.fromLastOccurrenceOf ("-", false, false);

    if (product == nullptr || ! product->hasPictures)
        return nullptr;

    if (kind == "icon")
        return std::make_shared<const std::string> (DemoFiles::iconPng (product->title, product->colour));

    if (kind == "picture")
        return std::make_shared<const std::string> (DemoFiles::picturePng (product->title, product->subtitle, product->colour));

    return nullptr;
}

CloudServer::Bytes CloudServer::manualOf (const juce::String& name) const
{
    auto* product = catalogue.find (name.toStdString());

    if (product == nullptr || ! product->hasManual)
        return nullptr;

    // The PDF title is the product title followed by " manual".
    return std::make_shared<const std::string> (DemoFiles::pdfManual (product->title + " manual", DemoCatalogue::manualLines (*product)));
}

CloudServer::Bytes CloudServer::archiveOf (const DemoProduct& product, const DemoRelease& release)
{
    // Keyed by the archive path, the same key fileAt uses, so product lists, prepareArchives and
    // downloads share one built copy; payloadBytes is read only when an archive is first built.
    return cached (DemoCatalogue::archivePath (product, release), [&]
    {
        return std::make_shared<const std::string> (DemoFiles::zip (DemoCatalogue::archiveEntries (product, release, payloadBytes)));
    });
}

// Made outside the lock, so that a large archive does not hold up other files; when two
// requests make the same file at once, the first one kept is served to both.
CloudServer::Bytes CloudServer::cached (const std::string& path, const std::function<Bytes()>& make)
{
    {
        std::lock_guard<std::mutex> lock (fileMutex);
        auto it = files.find (path);

        if (it != files.end())
            return it->second;
    }

    // A null result is not stored, so a later request for the same path tries again.
    auto made = make();

    if (made == nullptr)
        return nullptr;

    std::lock_guard<std::mutex> lock (fileMutex);
    // emplace leaves an existing entry in place and returns it.
    return files.emplace (path, made).first->second;
}

std::string CloudServer::contentTypeOf (const std::string& path)
{
    const juce::String p (path);
    // Anything not ending in .png or .pdf is served as a zip.
    return p.endsWith (".png") ? "image/png" : p.endsWith (".pdf") ? "application/pdf" : "application/zip";
}

//==============================================================================
void CloudServer::addControlRoutes()
{
    route ("POST", "/__control/fault", Area::control, [this] (auto& req, auto& res)
    {
        // Query or form parameters are copied into a plain map; when a name repeats, the last
        // value wins.
        std::map<std::string, std::string> fields;

        for (const auto& param : req.params)
            fields[param.first] = param.second;

        auto fault = Faults::parse (fields);

        // Faults::parse decides which field combinations make a fault; anything it rejects gets
        // 400.
        if (! fault)
            return sendError (res, 400, "unknown fault");

        faults.add (*fault);
        sendJson (res, 200, makeObject ({ { "ok", true } }));
    });

    route ("POST", "/__control/reset", Area::control, [this] (auto&, auto& res)
    {
        // Reset clears faults, the log and list overrides, but accounts, tokens and codes stay.
        faults.clear();
        std::lock_guard<std::mutex> lock (stateMutex);
        recorded.clear();
        listOverrides.clear();
        sendJson (res, 200, makeObject ({ { "ok", true } }));
    });

    route ("GET", "/__control/requests", Area::control, [this] (auto&, auto& res)
    {
        juce::Array<juce::var> list;

        {
            // Entries are copied under the lock and turned into JSON after it is released.
            std::lock_guard<std::mutex> lock (stateMutex);

            for (const auto& r : recorded)
                list.add (r);
        }

        sendJson (res, 200, list);
    });

    // The product-list reply of one account, replaced by the request body as it stands.
    route ("POST", "/__control/catalogue", Area::control, [this] (auto& req, auto& res)
    {
        std::lock_guard<std::mutex> lock (stateMutex);
        // The e-mail comes from a parameter and the raw body is stored; productList sends it back
        // verbatim as JSON.
        listOverrides[lowerCase (field (req, "email"))] = req.body;
        res.set_content ("{\"ok\": true}", "application/json");
    });

    route ("POST", "/__control/code", Area::control, [this] (auto& req, auto& res)
    {
        // A code is issued for any e-mail, with or without an account, so tests can log in through
        // sso_auth without the web form.
        sendJson (res, 200, makeObject ({ { "code", juce::String (issueCode (lowerCase (field (req, "email")))) } }));
    });

    route ("POST", "/__control/token", Area::control, [this] (auto& req, auto& res)
    {
        // Unlike codes, a token is issued only for an existing account, since accountForBearer
        // looks its e-mail up in accounts.
        if (findAccount (field (req, "email")) == nullptr)
            return sendError (res, 404, "no such account");

        sendJson (res, 200, makeObject ({ { "token", juce::String (issueToken (lowerCase (field (req, "email")))) } }));
    });
}

//==============================================================================
const CloudServer::Account* CloudServer::findAccount (const std::string& email)
{
    // The pointer stays valid afterwards, since no shown code ever erases an account.
    std::lock_guard<std::mutex> lock (stateMutex);
    auto it = accounts.find (lowerCase (email));
    return it != accounts.end() ? &it->second : nullptr;
}

// Callers must hold stateMutex, which also guards the generator; each character is one of 36
// lower-case letters and digits.
std::string CloudServer::newSecret (int length)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string secret;
    std::uniform_int_distribution<int> pick (0, 35);

    for (int i = 0; i < length; ++i)
        secret += digits[pick (random)];

    return secret;
}

std::string CloudServer::issueToken (const std::string& email)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    auto token = newSecret (40);
    tokens[token] = lowerCase (email);
    return token;
}

std::string CloudServer::issueCode (const std::string& email)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    auto code = newSecret (12);
    codes[code] = lowerCase (email);
    return code;
}

std::string CloudServer::baseUrl (const Request& req) const
{
    auto host = req.get_header_value ("Host");
    return "http://" + (host.empty() ? "127.0.0.1:" + std::to_string (boundPort) : host);
}

void CloudServer::sendJson (Response& res, int status, const juce::var& json)
{
    res.status = status;
    res.set_content (juce::JSON::toString (json).toStdString(), "application/json");
}

// Every error has the same shape: a JSON object with a single error string.
void CloudServer::sendError (Response& res, int status, const std::string& message)
{
    sendJson (res, status, makeObject ({ { "error", juce::String (message) } }));
}

void CloudServer::sendHtml (Response& res, int status, const std::string& html)
{
    res.status = status;
    res.set_content (html, "text/html; charset=utf-8");
}
