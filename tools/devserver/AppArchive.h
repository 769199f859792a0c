#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// The application archive ("app.zip") that the self-update downloads: the current
// application bundle (build/Marnholt Helper.app beside the server, or the one given with
// --app-bundle) under its own name at the archive's top level, every file as it is except
// Contents/Info.plist, whose version and build are raised by one. So the relaunched
// application can tell that it is the new one.
namespace AppArchive
{
struct Offer
{
    std::string version;
    std::string build;
};

// Before the server starts only: request threads read it without a lock.
void setBundle (const juce::File& bundle);

// The raised version and build of the bundle; both empty when there is no bundle.
Offer latestInternal();

// The archive's bytes, made on the first call and kept; null when there is no bundle.
std::shared_ptr<const std::string> archive();
}
