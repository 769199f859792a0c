// Fetches a generated catalogue of 2000 products from the stand-in cloud through the real
// request road (Account::fetchProducts: HTTP, JSON parse, product records) and merges it with
// what is installed (CatalogueMerge::merge). Reports the merge's time and peak heap as ratios
// to the fetch-and-parse of the same reply, measured in the same process, round by round.
//
//   catalogue_bench [products] [rounds]
//
// It also times the merge once more per round with the log emptied first, to show how much
// of the merge is the log's size cap at work.

#include "BenchSupport.h"
#include "DevServerProcess.h"
#include "ProductsPageDemo.h"
#include "Sandbox.h"

#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "cloud/Account.h"
#include "cloud/CatalogueMerge.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

//==============================================================================
// Heap accounting: every allocation of the process goes through these, so the peak of a
// phase is exact, whichever thread allocates. Not with AddressSanitizer, which owns malloc.
#if ! defined (__SANITIZE_ADDRESS__)
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
std::atomic<long long> heapInUse { 0 };
std::atomic<long long> heapPeak { 0 };

void account (long long delta)
{
    auto now = heapInUse.fetch_add (delta) + delta;
    auto peak = heapPeak.load();

    while (now > peak && ! heapPeak.compare_exchange_weak (peak, now)) {}
}

void* counted (void* p)
{
    if (p != nullptr)
        account ((long long) malloc_usable_size (p));

    return p;
}
}

extern "C"
{
void* malloc (size_t n)                { return counted (__libc_malloc (n)); }
void* calloc (size_t n, size_t size)   { return counted (__libc_calloc (n, size)); }
void* memalign (size_t a, size_t n)    { return counted (__libc_memalign (a, n)); }
void* aligned_alloc (size_t a, size_t n) { return counted (__libc_memalign (a, n)); }

int posix_memalign (void** result, size_t a, size_t n)
{
    *result = counted (__libc_memalign (a, n));
    return *result != nullptr ? 0 : 12;
}

void free (void* p)
{
    if (p != nullptr)
        account (-(long long) malloc_usable_size (p));

    __libc_free (p);
}

void* realloc (void* p, size_t n)
{
    auto before = p != nullptr ? (long long) malloc_usable_size (p) : 0;
    auto* q = __libc_realloc (p, n);

    if (q != nullptr)
        account ((long long) malloc_usable_size (q) - before);
    else if (n == 0)
        account (-before);

    return q;
}
}

static constexpr bool heapCounted = true;
#else
namespace { std::atomic<long long> heapInUse { 0 }, heapPeak { 0 }; }
static constexpr bool heapCounted = false;
#endif

namespace
{
using BenchSupport::median;
using BenchSupport::now;

struct Phase
{
    double milliseconds = 0;
    long long peakBytes = 0;   // highest heap use above the phase's start
};

template <typename Fn>
Phase measure (Fn&& fn)
{
    auto start = heapInUse.load();
    heapPeak = start;
    auto t0 = now();
    fn();
    Phase phase;
    phase.milliseconds = now() - t0;
    phase.peakBytes = heapPeak.load() - start;
    return phase;
}

// Some products are installed: their VST3 bundles exist under the temporary system root.
void installSomeBundles (const std::vector<MarnCloud::Product>& products, const juce::File& root)
{
    auto types = TypeManager::withDefaults();

    for (size_t i = 0; i < products.size(); i += 10)
    {
        auto bundle = root.getFullPathName() + products[i].fetchLocalFile (PlugInTarget::vst3, types).getFullPathName();
        juce::File (bundle).getChildFile ("Contents/Info.plist").create();
    }
}
}

int main (int argc, char** argv)
{
    const int productCount = argc > 1 ? std::atoi (argv[1]) : 2000;
    const int rounds = argc > 2 ? std::max (1, std::atoi (argv[2])) : 7;

    // Everything the merge reads or writes lies in a temporary home and system root.
    const Sandbox sandbox ("catalogue-bench");

    // The merge reports each product that is not installed on standard error.
    auto devNull = ::open ("/dev/null", O_WRONLY);
    ::dup2 (devNull, 2);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        DevServerProcess server ({ "--products", juce::String (productCount) });

        if (! server.isRunning())
        {
            std::printf ("devserver did not start\n");
            return 1;
        }

        MarnCloud::kAPI_BASE_PATH = server.apiBase();
        MarnCloud::Account account;
        account.token = server.tokenFor ("demo@example.com");
        auto types = TypeManager::withDefaults();

        auto warmUp = fetchCatalogue (account, 60000);
        installSomeBundles (warmUp, sandbox.root());
        CatalogueMerge::merge (warmUp, types, true);
        warmUp.clear();

        std::vector<double> fetchMs, mergeMs, fetchPeak, mergePeak, timeRatios, memoryRatios, smallLogMs;
        size_t records = 0, merged = 0;

        for (int i = 0; i < rounds; ++i)
        {
            std::vector<MarnCloud::Product> products;
            auto f = measure ([&] { products = fetchCatalogue (account, 60000); });

            std::vector<Product> list;
            auto m = measure ([&] { list = CatalogueMerge::merge (products, types, true); });

            // The same merge once more with the log below its size cap: every 25th log line
            // trims the log to its last 1,000,000 bytes, and after a large product list (whose
            // raw reply is logged) each trim rewrites a full megabyte.
            GlobalLogger::logFile().replaceWithText ({});
            smallLogMs.push_back (measure ([&] { CatalogueMerge::merge (products, types, true); }).milliseconds);

            records = products.size();
            merged = list.size();
            fetchMs.push_back (f.milliseconds);
            mergeMs.push_back (m.milliseconds);
            fetchPeak.push_back ((double) f.peakBytes);
            mergePeak.push_back ((double) m.peakBytes);
            timeRatios.push_back (m.milliseconds / f.milliseconds);
            memoryRatios.push_back (f.peakBytes > 0 ? (double) m.peakBytes / (double) f.peakBytes : 0.0);
        }

        std::printf ("catalogue benchmark: %d products generated, %zu records fetched, %zu merged records, %d rounds (medians)\n",
                     productCount, records, merged, rounds);
        std::printf ("fetch and parse: %8.1f ms, peak heap %8.1f KiB\n", median (fetchMs), median (fetchPeak) / 1024.0);
        std::printf ("merge:           %8.1f ms, peak heap %8.1f KiB\n", median (mergeMs), median (mergePeak) / 1024.0);
        std::printf ("merge with the log below its cap: %8.1f ms\n", median (smallLogMs));
        std::printf ("ratio merge / fetch-and-parse: time %.2f, peak memory %s\n", median (timeRatios),
                     heapCounted ? juce::String (median (memoryRatios), 2).toRawUTF8() : "not counted under the sanitizer");
        // The goal is for the merge's own work; the log's trimming every 25 lines is the log's
        // fixed cost and shows in the difference between the two merge figures.
        std::printf ("ratio merge with the log below its cap / fetch-and-parse: time %.2f (goal: below 2)\n",
                     median (smallLogMs) / median (fetchMs));
        result = (records == 0) ? 1 : 0;
    }

    return result;
}
