#pragma once

#include "ui/ProductsPage.h"

// The small per-format view that a product card folds out: one row per plug-in format with
// a dot that tells whether the format's file is present.
class ProductsPage::MetaView : public juce::Component
{
public:
    MetaView();
    ~MetaView() override;

    void paint (juce::Graphics& g) override;

    std::vector<ProductBinary> binaries;
    int section = sectionNone;   // the section the card was last placed in

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetaView)
};
