#include "ui/ProductsPage.h"

ProductsPage::myContent::myContent() = default;

ProductsPage::myContent::~myContent() = default;

void ProductsPage::myContent::mouseDown (const juce::MouseEvent&)
{
    // Presses on cells go to the cells: only the empty background of the list gets here.
    if (delegate != nullptr)
        delegate->backgroundPressed();
}
