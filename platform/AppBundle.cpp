#include "platform/AppBundle.h"

namespace AppBundle
{
// MARNHOLT_APP_BUNDLE names the bundle to treat as the application's own (the test suite
// runs outside a bundle and points it at a copy in its sandbox).
static juce::String chosenBundle()
{
    return juce::SystemStats::getEnvironmentVariable ("MARNHOLT_APP_BUNDLE", {});
}

juce::File executable()
{
    if (auto chosen = chosenBundle(); chosen.isNotEmpty())
    {
        juce::File bundleFolder (chosen);
        return bundleFolder.getChildFile ("Contents/MacOS").getChildFile (bundleFolder.getFileNameWithoutExtension());
    }

    // Taken once, at start: a self-update replaces the file, after which the system names the
    // running executable's path with " (deleted)" appended.
    static const juce::File atStart = []
    {
        auto path = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        return juce::File (path.endsWith (" (deleted)") ? path.dropLastCharacters (10) : path);
    }();

    return atStart;
}

juce::File bundleOf (const juce::File& executableFile)
{
    auto macOSFolder = executableFile.getParentDirectory();
    auto contents = macOSFolder.getParentDirectory();
    auto candidate = contents.getParentDirectory();

    if (macOSFolder.getFileName() == "MacOS" && contents.getFileName() == "Contents"
        && candidate.getFileName().endsWith (".app"))
        return candidate;

    return executableFile;
}

juce::File bundle()
{
    auto chosen = chosenBundle();
    return chosen.isNotEmpty() ? juce::File (chosen) : bundleOf (executable());
}
}
