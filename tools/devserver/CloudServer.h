#pragma once

#include "DemoCatalogue.h"
#include "Faults.h"

#include <juce_core/juce_core.h>

#include <httplib.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

// The stand-in of the maker's cloud API ("/api/zel/..."), its web pages and its file host,
// with accounts, tokens and one-time codes kept in memory, and a control interface
// ("/__control/...") through which tests switch faults on and look at what arrived.
class CloudServer
{
public:
    explicit CloudServer (DemoCatalogue catalogue);

    // Binds to 127.0.0.1; port 0 takes any free port. False when the port is taken.
    bool bind (int port);
    int port() const { return boundPort; }

    // Builds every product archive now, so that the first product list answers at once.
    void prepareArchives();

    // Serves until the process ends.
    void run();

    void addFault (Fault fault) { faults.add (std::move (fault)); }

    // Adds that many bytes of incompressible bulk to every plug-in archive.
    void setArchivePayload (size_t bytes) { payloadBytes = bytes; }

    struct Account
    {
        std::string email;
        std::string password;
        bool staff = false;
    };

    static const std::vector<Account>& demoAccounts();

private:
    size_t payloadBytes = 0;

    using Request = httplib::Request;
    using Response = httplib::Response;
    using Handler = std::function<void (const Request&, Response&)>;

    enum class Area { api, web, control };

    void route (const char* method, const std::string& pattern, Area area, Handler handler);
    void addApiRoutes();
    void addWebRoutes();
    void addFileRoutes();
    void addControlRoutes();

    void record (const Request& req);
    bool applyReplyFaults (const Request& req, Response& res);
    bool checkApiHeaders (const Request& req, Response& res);
    bool checkJsonBody (const Request& req, Response& res, juce::var& body);
    const Account* accountForBearer (const Request& req, Response& res);

    void login (const Request& req, Response& res, bool withCode);
    void productList (const Request& req, Response& res);
    void pluginUrl (const Request& req, Response& res);
    void manualUrl (const Request& req, Response& res);
    void latestInternal (const Request& req, Response& res);
    void issueSsoCode (const Request& req, Response& res);
    void signUp (const Request& req, Response& res);
    void serveFile (const Request& req, Response& res);

    using Bytes = std::shared_ptr<const std::string>;

    juce::var productRecord (const DemoProduct& product, const DemoRelease& release, const std::string& base);
    Bytes fileAt (const std::string& path);
    Bytes imageOf (const juce::String& stem) const;
    Bytes manualOf (const juce::String& name) const;
    Bytes archiveOf (const DemoProduct& product, const DemoRelease& release);
    // The file kept under path, made on first use; nothing is kept when make gives null.
    Bytes cached (const std::string& path, const std::function<Bytes()>& make);
    static std::string contentTypeOf (const std::string& path);
    std::vector<const DemoProduct*> productsOf (const Account& account) const;

    const Account* findAccount (const std::string& email);
    std::string newSecret (int length);
    std::string issueToken (const std::string& email);
    std::string issueCode (const std::string& email);
    std::string baseUrl (const Request& req) const;

    static void sendJson (Response& res, int status, const juce::var& json);
    static void sendError (Response& res, int status, const std::string& message);
    static void sendHtml (Response& res, int status, const std::string& html);

    DemoCatalogue catalogue;
    httplib::Server server;
    int boundPort = 0;
    Faults faults;

    std::mutex stateMutex;   // accounts, tokens, codes, overrides, recorded requests, secrets
    std::map<std::string, Account> accounts;            // by lower-case e-mail
    std::map<std::string, std::string> tokens;          // token -> lower-case e-mail
    std::map<std::string, std::string> codes;           // one-time code -> lower-case e-mail
    std::map<std::string, std::string> listOverrides;   // lower-case e-mail -> product-list reply
    std::deque<juce::var> recorded;
    std::mt19937_64 random;

    std::mutex fileMutex;
    std::map<std::string, Bytes> files;
};
