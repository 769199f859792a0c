#include "platform/AppBundle.h"

namespace AppBundle
{
juce::File executable()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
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
    auto chosen = juce::SystemStats::getEnvironmentVariable ("MARNHOLT_APP_BUNDLE", {});
    return chosen.isNotEmpty() ? juce::File (chosen) : bundleOf (executable());
}

juce::File bundledHelperTool()
{
    return bundle().getChildFile ("Contents/Library/LaunchServices/com.Marnholt.Helper.PrivTool");
}
}
