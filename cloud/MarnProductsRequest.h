#pragma once

#include "cloud/MarnCloudProduct.h"
#include "cloud/MarnetRequest.h"

#include <vector>

namespace MarnCloud
{
// The account's product list: a MarnetRequest whose worker thread also turns the reply into
// product records.
class MarnProductsRequest : public MarnetRequest
{
public:
    MarnProductsRequest() = default;
    ~MarnProductsRequest() override = default;

    // GET, no content type, 10000 ms. fn runs on the message thread with the response and
    // the records (empty unless the status was 200); then the request deletes itself.
    void performAsync (const juce::URL& url, const juce::String& token,
                       std::function<void (MarnetResponse, std::vector<MarnCloud::Product>)> fn);

    // The records of a product-list reply: one per element of a non-empty array, in order.
    static std::vector<MarnCloud::Product> productsFromResponse (const MarnetResponse& response);

protected:
    void lockAndTrigger() override;

private:
    std::vector<MarnCloud::Product> products;
};
}
