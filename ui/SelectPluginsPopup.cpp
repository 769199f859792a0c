/*
 * Fills a scrolling list with one tick box and label per product, two products to a row.
 * showProducts replaces all rows, and it lays them out with the static tickBoxBounds and
 * listHeight from the popup's current width, so the popup must already have its size. toggles,
 * labels and products share the same index, and tickedProducts reads them in parallel. The toggles
 * and labels are owned by the vectors but are children of list, so removeRows detaches them from
 * list before destroying them.
 */
#include "ui/SelectPluginsPopup.h"

#include "ui/CustomFont.h"

namespace
{
const juce::Colour background { 0xff091c2a };
const juce::Colour rowTextColour { 0xffe0e6ea };
const juce::Colour thumb { 0xff808080 };

constexpr int rowHeight = 27;
constexpr int boxSize = 25;
constexpr int labelWidth = 180;

// A product whose category is "extension" shows its parent's title in brackets after its own.
juce::String rowText (const Product& product)
{
    // An expansion names the plug-in it belongs to.
    if (product.category == "extension")
        return product.title + " (" + product.parentTitle + ")";

    return product.title;
}
}

SelectPluginsPopup::SelectPluginsPopup()
{
    viewport.setViewedComponent (&list, false);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
    addAndMakeVisible (viewport);
}

SelectPluginsPopup::~SelectPluginsPopup()
{
    removeRows();
}

void SelectPluginsPopup::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void SelectPluginsPopup::resized()
{
    viewport.setBounds (5, 0, getWidth() - 10, getHeight());
}

juce::Rectangle<int> SelectPluginsPopup::tickBoxBounds (int index, float listWidth)
{
    // Two products a row: even ones on the left, odd ones from the middle.
    const auto x = index % 2 == 0 ? 25 : (int) (listWidth * 0.5f);
    // Worked example: index 3 in a 280-wide list gives x 140 and row 1, so y 27.
    return { x, (index / 2) * rowHeight, boxSize, boxSize };
}

int SelectPluginsPopup::listHeight (int numProducts)
{
    // Worked example: 5 products give 2 * 27 + 40 = 94. That still covers the third, half-filled
    // row, which starts at y 54 and ends at 79.
    return (numProducts / 2) * rowHeight + 40;
}

void SelectPluginsPopup::showProducts (std::vector<Product> productsToShow)
{
    products = std::move (productsToShow);
    // The row width comes from the popup's current width, so it must be sized before this call, or
    // the rows are laid out against zero.
    const auto width = (float) (getWidth() - 20);

    removeRows();

    const auto font = getCustomFont (fontRegular).withHeight (12.0f);

    for (size_t i = 0; i < products.size(); ++i)
    {
        const auto box = tickBoxBounds ((int) i, width);

        auto toggle = std::make_unique<juce::ToggleButton> (juce::String());
        // Every row starts ticked.
        toggle->setToggleState (true, juce::dontSendNotification);
        toggle->setBounds (box);
        list.addAndMakeVisible (*toggle);
        toggles.push_back (std::move (toggle));

        auto label = std::make_unique<juce::Label> (juce::String(), juce::String());
        label->setFont (font);
        label->setText (rowText (products[i]), juce::dontSendNotification);
        label->setBounds (box.getX() + boxSize, box.getY(), labelWidth, boxSize);
        label->setColour (juce::Label::textColourId, rowTextColour);
        list.addAndMakeVisible (*label);
        labels.push_back (std::move (label));
    }

    // The list's height follows the row count, and the viewport scrolls when that is taller than
    // the popup.
    list.setSize ((int) width, listHeight ((int) products.size()));
    viewport.setBounds (5, 0, getWidth() - 10, getHeight());
}

std::vector<Product> SelectPluginsPopup::tickedProducts() const
{
    std::vector<Product> ticked;

    // Both sizes bound the loop, so a mismatch between the two vectors never indexes past either
    // one.
    for (size_t i = 0; i < products.size() && i < toggles.size(); ++i)
        if (toggles[i]->getToggleState())
            ticked.push_back (products[i]);

    return ticked;
}

void SelectPluginsPopup::removeRows()
{
    // The children are detached from list before the vectors destroy them, so list never holds
    // pointers to deleted components.
    list.removeAllChildren();
    toggles.clear();
    labels.clear();
}
