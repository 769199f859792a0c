#pragma once
// Placeholder of the products page's interface for the controller; replaced by the real page.
#include "app/CellDelegate.h"
#include "cloud/Product.h"
#include "ui/MarnPage.h"

class ProductsPage : public MarnPage
{
public:
    explicit ProductsPage (CellDelegate* d) : delegate (d) {}
    std::vector<Product> products;
    CellDelegate* delegate;
    void removeAllCells() {}
    void newCellsWithProducts() {}
    void reload() {}
    void unSelectAllAllButtons() {}
    std::vector<Product> getInstalledProducts() { return {}; }
    static bool checkAnyExtensionFileInstalled (Product) { return false; }
};
