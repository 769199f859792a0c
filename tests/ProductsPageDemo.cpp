/*
 * Test helpers that fetch an account's catalogue from the development server through the
 * application's own request path, merge it with what is installed, and check that a page's cards
 * hold their images.
 */
#include "ProductsPageDemo.h"

#include "TestSupport.h"

#include "app/Config.h"
#include "cloud/Account.h"
#include "cloud/CatalogueMerge.h"
#include "ui/ProductsPage.h"
#include "ui/ProductsPageCell.h"

#include <optional>

std::vector<MarnCloud::Product> fetchCatalogue (MarnCloud::Account& account, int timeoutMs)
{
    // Shared: the reply may come after a timeout, when this frame is gone.
    auto received = std::make_shared<std::optional<std::vector<MarnCloud::Product>>>();
    account.fetchProducts ([received] (std::vector<MarnCloud::Product> products) { *received = std::move (products); });
    // Polls every millisecond; on a timeout the optional stays empty and an empty list is
    // returned.
    TestSupport::runLoopUntil ([received] { return received->has_value(); }, timeoutMs, 1);
    return received->value_or (std::vector<MarnCloud::Product>());
}

std::vector<Product> fetchMergedCatalogue (const DevServerProcess& server, const juce::String& email, int timeoutMs)
{
    // Sets the global API base, so any Account made afterwards also talks to this server.
    MarnCloud::kAPI_BASE_PATH = server.apiBase();
    MarnCloud::Account account;
    account.token = server.tokenFor (email);
    return CatalogueMerge::merge (fetchCatalogue (account, timeoutMs), TypeManager::withDefaults(), false);
}

bool everyCardHasItsImages (const ProductsPage& page)
{
    for (auto* cell : page.cells)
        if ((cell->product.icon.isNotEmpty() && ! cell->product.iconImage.isValid())
            || (cell->product.ui_image.isNotEmpty() && ! cell->product.uiImage.isValid()))
            return false;

    return true;
}
