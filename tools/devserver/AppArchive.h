#pragma once

#include <memory>
#include <string>

// The application archive ("app.zip") that the self-update downloads, with the version and
// build it announces. Nothing is offered yet: the server answers the staff request with the
// address all the same, and the download with 404.
namespace AppArchive
{
struct Offer
{
    std::string version;
    std::string build;
};

Offer latestInternal();

// The archive's bytes; null while none is built.
std::shared_ptr<const std::string> archive();
}
