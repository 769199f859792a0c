#pragma once

#include "DevServerProcess.h"

#include "cloud/Product.h"

#include <vector>

class ProductsPage;

// The products page with the stand-in cloud's catalogue, for tests, the snapshot tool and the
// benchmark.

// An account's product list as the application makes it: fetched from the stand-in cloud with
// the account's token and merged with what is installed (every format switched on). Points
// the API base at the server. Runs the message loop while it waits; empty on failure.
std::vector<Product> fetchMergedCatalogue (const DevServerProcess& server, const juce::String& email, int timeoutMs = 20000);

// Every card whose product names an icon or a picture holds it.
bool everyCardHasItsImages (const ProductsPage& page);
