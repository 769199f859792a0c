#pragma once

#include "StandInCellDelegate.h"

#include "cloud/Product.h"
#include "ui/ProductsPage.h"
#include "ui/ProductsPageCell.h"

#include <vector>

// Product records made by hand, their files under the test's system root, and a products
// page as the controller fills it.
namespace ProductsPageTestSupport
{
juce::String staffEmail();

// Texts joined by " | ": the tests compare lists in this form.
juce::String joined (const juce::StringArray& texts);

// A plug-in with all four formats and its assets entry, at version 1.0.0, build "1" on the
// public line, none of its files present.
Product plugIn (const juce::String& title, const juce::String& category = "instrument");

// An expansion of the plug-in titled parentTitle, with content files relative to its folder.
Product expansion (const juce::String& title, const juce::String& parentTitle, std::vector<juce::String> contents);

// Puts the file of one target in place (a bundle folder); a version text is what the
// installed file reports ("" for none).
void install (Product& product, PlugInTarget target, const juce::String& version = {});
void installAllFormats (Product& product, const juce::String& version);

// Puts an expansion's content file in place.
void installContent (const Product& expansion, const juce::String& entry);

// A products page of the given size with cells for the products, laid out as after a
// catalogue load.
struct PageFixture
{
    explicit PageFixture (std::vector<Product> records = {}, int width = 820, int height = 600);
    ~PageFixture();

    void load (std::vector<Product> records);

    ProductsPage::Cell& cell (const juce::String& title) const;
    juce::String selectedTitles() const;   // joined

    StandInCellDelegate delegate;
    ProductsPage page { &delegate };
};
}
