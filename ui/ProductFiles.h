#pragma once

#include "cloud/Product.h"

// What the products page asks of a product record about this computer: which of its files
// are present and whether a newer release is offered. Every answer is taken afresh from the
// file system (nothing is cached) and compares versions field by field, leaving out invalid
// ones.
namespace ProductFiles
{
// The binary's file or bundle exists.
bool isPresent (const ProductBinary& binary);

// A plug-in format's binary (not the expansion assets).
bool isFormatBinary (const ProductBinary& binary);

// Some binary, the assets included, is present.
bool anyPresent (const Product& product);

// Something of the product is on this computer: for an expansion one of its content files (an
// expansion without a parent has no place for them), otherwise one of its binaries. Callers
// differ in how they tell an expansion, so they say which it is.
bool anyInstalled (const Product& product, bool expansion);

// The name the product's files and uninstall go by: its title, except "Drovel", whose files
// are named "dr0vel".
juce::String fileNameOf (const juce::String& title);

// Which format binaries are present, each tested once: `any` some of them, `all` every one
// (the product titled "Quor" has no VST build, so its VST binary is not asked for there).
struct FormatPresence
{
    bool any = false;
    bool all = true;
};

FormatPresence formatPresence (const Product& product);

// A valid installed version of a format below the offered one, or, off the public release
// line, a build other than the installed one.
bool hasNewerVersionOrBuild (const Product& product);

// The "/Library/..." path of an expansion's content file.
juce::String expansionFilePath (const juce::String& parentTitle, const juce::String& entry);
}
