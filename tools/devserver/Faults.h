#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Faults the tests switch on to see how the application copes. A fault applies to requests
// whose path starts with its prefix, as often as its count says (-1: until reset).
//
// Kinds and their value:
//   status       reply with the status in value (401, 500, ...) and a small JSON body
//   forbidden    reply 403; the JSON body carries "url" when one is given
//   not-json     reply 200 with a body that is not JSON
//   no-token     a login succeeds with 200 but its reply has no "token"
//   delay        wait value milliseconds before answering
//   drop-after   a file download closes the connection after value bytes
//   ignore-range a file download answers 200 with the whole file whatever Range asks for
struct Fault
{
    std::string kind;
    std::string path = "/";
    long long value = 0;
    std::string url;
    int count = -1;
};

class Faults
{
public:
    // "kind=status&value=500&path=/api/zel/auth&count=1"; nullopt for an unknown kind.
    static std::optional<Fault> parse (const std::map<std::string, std::string>& fields);
    static std::map<std::string, std::string> parseQuery (const std::string& text);

    void add (Fault fault);
    void clear();

    // The first fault of one of the kinds that matches path; takes one use of its count.
    std::optional<Fault> take (const std::string& path, const std::vector<std::string>& kinds);

private:
    std::mutex mutex;
    std::vector<Fault> faults;
};
