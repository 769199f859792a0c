#pragma once

#include "ui/MarnPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Stands in for the controller: its background shows through the pages.
class Backdrop : public juce::Component
{
public:
    Backdrop (int width, int height) { setSize (width, height); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xfff1f3f5)); }
};

// Writes the component as it paints itself to <folder>/<name>.png and says so.
bool save (juce::Component& component, const juce::File& folder, const juce::String& name);

// The page over the whole backdrop, as the controller shows it.
void addPage (Backdrop& backdrop, MarnPage& page);

// The products page with the stand-in cloud's demo catalogue, in its views and states.
bool productsPages (const juce::File& folder);
