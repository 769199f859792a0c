#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Which paths the tool serves. Paths come as the system's own texts; each check normalises the
// text, refuses what lies outside the folders that command may touch, and gives the file the
// path stands for under the system root.
//
// - delete: strictly below one of the four default plug-in folders or the maker's shared
//   data folder "/Library/Application Support/Marnholt/";
// - move destination: the same, or exactly the application's own bundle (the self-update);
// - move source: strictly below "~/Library/Application Support/Marnholt/downloads/<digits>/";
// - chmod: the same folders as delete, or inside the bundle's "Contents/MacOS/";
// - plist read: a path ending in "/Contents/Info.plist".
//
// A path whose parent folder resolves, through a symbolic link, to a place outside the folder
// it was allowed for is refused as well.
class PathPolicy
{
public:
    // home is the user's home folder; appBundle the ".app" folder of the calling application,
    // or a null File when the caller is no application bundle.
    PathPolicy (juce::String home, juce::File appBundle);

    juce::Result checkDelete (const juce::String& path, juce::File& file) const;
    juce::Result checkMoveSource (const juce::String& path, juce::File& file) const;
    juce::Result checkMoveDestination (const juce::String& path, juce::File& file) const;
    juce::Result checkChmod (const juce::String& path, juce::File& file) const;
    juce::Result checkPlistRead (const juce::String& path, juce::File& file) const;

    // Absolute, one "/" between segments, no "." segments, no trailing "/". Fails for a
    // relative path or a ".." segment. (A NUL character cannot get this far: a request that
    // holds one is refused as a whole before it is read.)
    static juce::Result normalise (const juce::String& path, juce::String& normalised);

private:
    struct Root
    {
        juce::String text;    // the folder, without a trailing "/"
        bool ignoreCase;      // system folders compare as macOS does
    };

    // normalised: a text that normalise() has made.
    juce::Result checkBelow (const juce::String& normalised, const std::vector<Root>& roots, juce::File& file) const;
    std::vector<Root> servedFolders() const;
    juce::String downloadFolderOf (const juce::String& normalised) const;

    juce::String home;
    juce::File appBundle;
};
