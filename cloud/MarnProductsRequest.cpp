/*
 * Turns the product-list reply into records on the worker thread. The records are built before the
 * base posts the result to the message thread. lockAndTrigger fills products and then hands over
 * to the base. performAsync's completion moves the records out to the caller before the request
 * deletes itself.
 */
#include "cloud/MarnProductsRequest.h"

#include "app/GlobalLogger.h"

namespace MarnCloud
{
void MarnProductsRequest::performAsync (const juce::URL& requestUrl, const juce::String& bearerToken,
                                        std::function<void (MarnetResponse, std::vector<MarnCloud::Product>)> fn)
{
    MarnetRequest::performAsync (requestUrl, Method::get, ContentType::none, 10000, bearerToken,
                                 [this, fn = std::move (fn)] (MarnetResponse result)
    {
        // Runs before the base completion deletes the request, whose records are not
        // needed after this.
        if (fn)
            fn (result, std::move (products));
    });
}

std::vector<MarnCloud::Product> MarnProductsRequest::productsFromResponse (const MarnetResponse& result)
{
    std::vector<MarnCloud::Product> records;

    // Any other status, including 0 when no connection was made, gives no records.
    if (result.statusCode != 200)
        return records;

    // A body that is not an array gives none; each element goes through Product's JSON
    // constructor, so a non-object becomes a default record.
    if (auto* list = result.json.getArray())
    {
        records.reserve ((size_t) list->size());

        for (const auto& element : *list)
            records.emplace_back (element);
    }

    return records;
}

void MarnProductsRequest::lockAndTrigger()
{
    products.clear();

    if (response.statusCode == 200)
        globalLoggerLog ("lockAndTrigger json <" + response.json.toString() + ">");

    products = productsFromResponse (response);
    MarnetRequest::lockAndTrigger();
}
}
