#pragma once

#include "cloud/Product.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The settings panel's uninstall list: a scrolling list of products, two to a row, each with
// a tick box. The panel fills it; "Wipe" reads which products are ticked.
class SelectPluginsPopup : public juce::Component
{
public:
    SelectPluginsPopup();
    ~SelectPluginsPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Replaces the rows by one ticked row per product, in the given order.
    void showProducts (std::vector<Product> productsToShow);

    // The products whose tick box is ticked, in list order.
    std::vector<Product> tickedProducts() const;

    // Where row i's tick box lies in `list`, for a list of the given width.
    static juce::Rectangle<int> tickBoxBounds (int index, float listWidth);
    static int listHeight (int numProducts);

    juce::Viewport viewport;
    juce::Component list;   // the viewed component; the popup owns it, not the viewport
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;   // one per product
    std::vector<std::unique_ptr<juce::Label>> labels;           // one per product
    std::vector<Product> products;

private:
    void removeRows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectPluginsPopup)
};
