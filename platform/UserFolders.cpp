/*
 * Builds the macOS layout of the user's folders from the home directory; only documents() touches
 * the disk, creating its folder when missing, while the others may name folders that do not exist
 * yet.
 */
#include "platform/UserFolders.h"

namespace UserFolders
{
juce::File home()               { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
juce::File library()            { return home().getChildFile ("Library"); }
juce::File applicationSupport() { return library().getChildFile ("Application Support"); }
juce::File makerFolder()        { return applicationSupport().getChildFile ("Marnholt"); }
juce::File logs()               { return library().getChildFile ("Logs"); }

juce::File documents()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}
}
