/*
 * Writes a component's painted image to a PNG file, and lays a page over a backdrop as every
 * snapshot does before saving.
 */
#include "SnapshotSupport.h"

#include <iostream>

bool save (juce::Component& component, const juce::File& folder, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so the old PNG goes first.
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
