#include "SnapshotSupport.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

Sandbox::Sandbox()
{
    char pattern[] = "/tmp/marnholt-snapshot-XXXXXX";
    folder = juce::File (juce::String (::mkdtemp (pattern)));
    folder.getChildFile ("home").createDirectory();
    folder.getChildFile ("root").createDirectory();
    ::setenv ("HOME", folder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("MARNHOLT_SYSTEM_ROOT", folder.getChildFile ("root").getFullPathName().toRawUTF8(), 1);
    ::setenv ("MARNHOLT_OPEN_COMMAND", "/bin/true", 1);
}

Sandbox::~Sandbox()
{
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}

bool save (juce::Component& component, const juce::File& folder, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const auto ok = out.openedOk() && png.writeImageToStream (image, out);
    std::cout << (ok ? "wrote " : "FAILED ") << file.getFullPathName() << std::endl;
    return ok;
}

void addPage (Backdrop& backdrop, MarnPage& page)
{
    page.setBounds (backdrop.getLocalBounds());
    backdrop.addAndMakeVisible (page);
}
