/*
 * Produces in memory the bytes of the files the local server returns: bundle property lists,
 * one-page PDF manuals, PNG icons and pictures, filler data and zip archives. Each public function
 * stands alone and returns its bytes in a std::string; the PNG and zip writers append into that
 * string through StringOutputStream. The two image functions hold one shared mutex while they draw
 * and encode, so concurrent requests make one image at a time.
 */
#include "DemoFiles.h"

#include "StringOutputStream.h"

#include <cstring>

#include <juce_graphics/juce_graphics.h>

#include <mutex>

namespace DemoFiles
{
namespace
{
// Backslashes are doubled first so the backslashes added before parentheses are not doubled again;
// "a(b)" becomes "a\(b\)".
std::string pdfEscape (const std::string& text)
{
    return juce::String (text).replace ("\\", "\\\\").replace ("(", "\\(").replace (")", "\\)").toStdString();
}

// Font handling inside JUCE keeps shared caches; images are drawn one at a time.
std::mutex& drawingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Appends the PNG bytes straight into the returned string through StringOutputStream.
std::string encodePng (const juce::Image& image)
{
    std::string bytes;
    StringOutputStream out (bytes);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return bytes;
}

// First letters of at most the first two non-empty words, upper-cased: "Big Organ 2" gives "BO",
// "alpha Strings" gives "AS", and a one-word title gives one letter.
juce::String initialsOf (const std::string& title)
{
    juce::String initials;

    for (const auto& word : juce::StringArray::fromTokens (juce::String (title), " ", {}))
        if (word.isNotEmpty() && initials.length() < 2)
            initials << word.substring (0, 1).toUpperCase();

    return initials;
}
}

// Ampersands are replaced first so the entities added afterwards keep their own ampersand
// unescaped.
std::string escape (const std::string& text)
{
    return juce::String (text).replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;")
                              .replace ("\"", "&quot;").toStdString();
}

// Every value passes through escape, so a name or version holding markup characters keeps the XML
// well formed.
std::string infoPlist (const std::string& bundleName, const std::string& identifier,
                       const std::string& version, const std::string& build)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>" + escape (identifier) + "</string>\n"
           "\t<key>CFBundleName</key>\n\t<string>" + escape (bundleName) + "</string>\n"
           "\t<key>CFBundlePackageType</key>\n\t<string>BNDL</string>\n"
           "\t<key>CFBundleShortVersionString</key>\n\t<string>" + escape (version) + "</string>\n"
           "\t<key>CFBundleVersion</key>\n\t<string>" + escape (build) + "</string>\n"
           "</dict>\n</plist>\n";
}

// The heading is set at 24 points at y 770, then each line at 12 points from y 730, 18 units lower
// each time, all at x 72 on a 595 by 842 page.
std::string pdfManual (const std::string& title, const std::vector<std::string>& lines)
{
    std::string content = "BT /F1 24 Tf 72 770 Td (" + pdfEscape (title) + ") Tj ET\n";
    int y = 730;

    for (const auto& line : lines)
    {
        content += "BT /F1 12 Tf 72 " + std::to_string (y) + " Td (" + pdfEscape (line) + ") Tj ET\n";
        y -= 18;
    }

    // Objects are numbered by position plus one, so the references 2 0 R to 5 0 R depend on this
    // order; the stream's /Length is the byte count of the content.
    const std::vector<std::string> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string (content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    };

    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;

    // Records each object's byte offset before writing it, because the cross-reference table lists
    // where every object starts.
    for (size_t i = 0; i < objects.size(); ++i)
    {
        offsets.push_back (pdf.size());
        pdf += std::to_string (i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }

    auto xrefOffset = pdf.size();
    // Entry 0 is the required free entry, so the table has one entry more than there are objects;
    // the offsets follow as ten-digit zero-padded numbers, and startxref points back at this
    // table.
    pdf += "xref\n0 " + std::to_string (objects.size() + 1) + "\n0000000000 65535 f \n";

    for (auto offset : offsets)
        pdf += juce::String (juce::String::formatted ("%010d 00000 n \n", (int) offset)).toStdString();

    pdf += "trailer\n<< /Size " + std::to_string (objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
         + std::to_string (xrefOffset) + "\n%%EOF\n";
    return pdf;
}

std::string iconPng (const std::string& title, juce::uint32 colour)
{
    // Held for the whole draw and encode, shared with picturePng.
    std::lock_guard<std::mutex> lock (drawingMutex());
    const juce::Colour base (colour);
    // Cleared to transparent, so the corners outside the rounded rectangle stay see-through.
    juce::Image image (juce::Image::ARGB, 128, 128, true);

    {
        // The Graphics object lives in its own block so it is destroyed before the image is
        // encoded.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (base.brighter (0.4f), 0, 0, base.darker (0.4f), 128, 128, false));
        g.fillRoundedRectangle (4.0f, 4.0f, 120.0f, 120.0f, 24.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (52.0f, juce::Font::bold));
        g.drawText (initialsOf (title), image.getBounds(), juce::Justification::centred);
    }

    return encodePng (image);
}

std::string picturePng (const std::string& title, const std::string& subtitle, juce::uint32 colour)
{
    std::lock_guard<std::mutex> lock (drawingMutex());
    const juce::Colour base (colour);
    juce::Image image (juce::Image::RGB, 600, 300, true);

    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (base.darker (0.6f), 0, 0, base.brighter (0.2f), 600, 300, false));
        g.fillAll();

        // Seeded from the title's hash, so the circles fall in the same places each time a
        // product's picture is made.
        juce::Random random ((juce::int64) juce::String (title).hashCode());

        for (int i = 0; i < 24; ++i)
        {
            g.setColour (juce::Colours::white.withAlpha (0.05f + random.nextFloat() * 0.1f));
            auto size = 20.0f + random.nextFloat() * 120.0f;
            g.fillEllipse (random.nextFloat() * 600.0f, random.nextFloat() * 300.0f, size, size);
        }

        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (40.0f, juce::Font::bold));
        g.drawText (juce::String (title), 30, 180, 540, 50, juce::Justification::left);
        g.setFont (juce::Font (20.0f));
        g.drawText (juce::String (subtitle), 30, 230, 540, 30, juce::Justification::left);
    }

    return encodePng (image);
}

// Fills count bytes from a 64-bit xorshift state, eight at a time; the last step copies only what
// is still needed, so 13 bytes take eight then five. The bytes follow the machine's byte order,
// since the state is copied as it lies in memory.
std::string incompressibleBytes (size_t count, juce::uint32 seed)
{
    std::string bytes (count, '\0');
    juce::uint64 state = seed * 0x9E3779B97F4A7C15ull + 1;

    for (size_t i = 0; i < count; i += 8)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy (&bytes[i], &state, std::min<size_t> (8, count - i));
    }

    return bytes;
}

std::string zip (const std::vector<ZipEntry>& entries)
{
    juce::ZipFile::Builder builder;
    // One fixed timestamp for every entry (months count from 0), so the same entries give the same
    // archive bytes on every call.
    const auto time = juce::Time (2024, 0, 1, 12, 0);

    // Each MemoryInputStream reads the entry's data in place without copying, so the entries must
    // outlive writeToStream; stored entries use compression level 0, the rest level 6.
    for (const auto& entry : entries)
        builder.addEntry (new juce::MemoryInputStream (entry.data.data(), entry.data.size(), false),
                          entry.stored ? 0 : 6, juce::String (entry.path), time);

    std::string bytes;
    StringOutputStream out (bytes);
    builder.writeToStream (out, nullptr);
    return bytes;
}
}
