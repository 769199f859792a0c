#include "ProductsPageDemo.h"

#include "app/Config.h"
#include "cloud/Account.h"
#include "cloud/CatalogueMerge.h"
#include "ui/ProductsPage.h"
#include "ui/ProductsPageCell.h"

#include <juce_events/juce_events.h>

#include <optional>

std::vector<Product> fetchMergedCatalogue (const DevServerProcess& server, const juce::String& email, int timeoutMs)
{
    MarnCloud::kAPI_BASE_PATH = server.apiBase();
    MarnCloud::Account account;
    account.token = server.tokenFor (email);

    auto received = std::make_shared<std::optional<std::vector<MarnCloud::Product>>>();
    account.fetchProducts ([received] (std::vector<MarnCloud::Product> products) { *received = std::move (products); });

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! received->has_value() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    if (! received->has_value())
        return {};

    return CatalogueMerge::merge (std::move (**received), TypeManager::withDefaults(), false);
}

bool everyCardHasItsImages (const ProductsPage& page)
{
    for (auto* cell : page.cells)
        if ((cell->product.icon.isNotEmpty() && ! cell->product.iconImage.isValid())
            || (cell->product.ui_image.isNotEmpty() && ! cell->product.uiImage.isValid()))
            return false;

    return true;
}
