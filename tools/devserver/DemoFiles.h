#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The files the stand-in cloud serves, made in memory: bundle property lists, PDF manuals,
// PNG images and zip archives.
namespace DemoFiles
{
struct ZipEntry
{
    std::string path;
    std::string data;
    bool stored = false;   // kept uncompressed (large incompressible payloads)
};

// Text for XML and HTML: "&", "<", ">" and the double quote as entities.
std::string escape (const std::string& text);

// Pseudo-random bytes that do not compress: the bulk of a large demo archive.
std::string incompressibleBytes (size_t count, juce::uint32 seed);

// A macOS bundle's Contents/Info.plist carrying version and build.
std::string infoPlist (const std::string& bundleName, const std::string& identifier,
                       const std::string& version, const std::string& build);

// A one-page PDF with a heading and a few lines of text.
std::string pdfManual (const std::string& title, const std::vector<std::string>& lines);

// A square icon and a wide product picture, drawn in the product's colour.
std::string iconPng (const std::string& title, juce::uint32 colour);
std::string picturePng (const std::string& title, const std::string& subtitle, juce::uint32 colour);

// A zip archive of the entries, in order.
std::string zip (const std::vector<ZipEntry>& entries);
}
