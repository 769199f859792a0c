#pragma once

#include "DevServerProcess.h"

#include "cloud/Account.h"
#include "cloud/Product.h"

#include <vector>

class ProductsPage;

// The products page with the stand-in cloud's catalogue, for tests, the snapshot tool and the
// benchmark.

// The account's product records as the cloud sends them, through the application's request
// road (HTTP, JSON parse, records); the API base must point at the server. Runs the message
// loop while it waits, checking every millisecond so that a benchmark can time it; empty on
// failure.
std::vector<MarnCloud::Product> fetchCatalogue (MarnCloud::Account& account, int timeoutMs = 20000);

// An account's product list as the application makes it: fetched from the stand-in cloud with
// the account's token and merged with what is installed (every format switched on). Points
// the API base at the server. Runs the message loop while it waits; empty on failure.
std::vector<Product> fetchMergedCatalogue (const DevServerProcess& server, const juce::String& email, int timeoutMs = 20000);

// Every card whose product names an icon or a picture holds it.
bool everyCardHasItsImages (const ProductsPage& page);
