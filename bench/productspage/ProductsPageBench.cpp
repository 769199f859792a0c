// Builds and lays out the products page for a generated catalogue of the stand-in cloud, as
// the controller does after a catalogue load (the cells, their image loaders, the first
// layout), then paints it. Runs a small catalogue and a large one in the same process and
// reports each figure of the large one as a ratio to the small one:
//
//   productspage_bench [small] [large] [rounds]      (default 10 1000 3)
//
// Figures, medians over the rounds:
//   cells      construction of the page and its cells, their image loaders started
//   layout     the first layout (reload) right after, while the loaders run
//   images     until every card holds its icon and picture (one loader thread per card)
//   relayout   one more layout once the loaders are done
//   repaint    one repaint of the whole page into an image (the cards in view)
//   all cards  every card painted once into an image of its own size
//   memory     the process's peak resident memory while the page lives, above what it was
//              before the page was made (the largest of the rounds); and the process's peak
//
// Some products are installed (files under a temporary system root), so the cards spread over
// all sections. With MARNHOLT_BENCH_NOTHING_INSTALLED=1 none are: on Linux each look-up of a
// missing "/Library/..." file lists its folder to match the name ignoring case, as macOS
// would, and folders full of installed bundles make that look-up cost grow with them.

#include "BenchSupport.h"
#include "ProductsPageDemo.h"
#include "Sandbox.h"
#include "StandInCellDelegate.h"
#include "TestSupport.h"

#include "app/GlobalLogger.h"
#include "platform/SystemRoot.h"
#include "ui/ProductsPage.h"
#include "ui/ProductsPageCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace
{
// Resident memory of the process from /proc, in KiB: "VmRSS" now or "VmHWM" (the peak since
// the last reset).
long residentKiB (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::atol (line.c_str() + std::strlen (field) + 1);

    return 0;
}

// Starts a new peak: writing 5 to clear_refs resets VmHWM to the current resident size.
void resetPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

using BenchSupport::median;
using BenchSupport::now;

// Some products are installed: all format bundles of every third plug-in, the contents of
// every second expansion. The cards then spread over every section.
void installSome (const std::vector<Product>& products)
{
    for (size_t i = 0; i < products.size(); ++i)
    {
        const auto& p = products[i];

        if (p.parentTitle.isEmpty() && i % 3 == 0)
            for (const auto& b : p.binaries)
                if (b.target != PlugInTarget::assets && b.localFile.getFullPathName().isNotEmpty())
                    SystemRoot::map (b.localFile.getFullPathName()).createDirectory();

        if (p.parentTitle.isNotEmpty() && i % 2 == 0)
            for (const auto& entry : p.contents)
                SystemRoot::map ("/Library/Application Support/Marnholt/" + p.parentTitle + "/" + entry).create();
    }
}

struct Figures
{
    size_t cards = 0;
    double cellsMs = 0, layoutMs = 0, imagesMs = 0, relayoutMs = 0, repaintMs = 0, allCardsMs = 0;
    double memoryMiB = 0, peakMiB = 0;
};

Figures measure (int productCount, int rounds)
{
    DevServerProcess server ({ "--products", juce::String (productCount) });

    if (! server.isRunning())
    {
        std::printf ("devserver did not start\n");
        std::exit (1);
    }

    auto products = fetchMergedCatalogue (server, "demo@example.com", 60000);
    if (std::getenv ("MARNHOLT_BENCH_NOTHING_INSTALLED") == nullptr)
        installSome (products);

    std::vector<double> cells, layout, images, relayout, repaint, allCards, memory, peak;
    Figures f;
    f.cards = products.size();

    for (int round = 0; round < rounds; ++round)
    {
        // The merge has filled the log; every 25th line trims it to its last megabyte, which
        // would be counted against the page otherwise.
        GlobalLogger::logFile().replaceWithText ({});

        const auto before = residentKiB ("VmRSS:");
        resetPeak();

        {
            StandInCellDelegate delegate;
            delegate.email = "demo@example.com";

            auto t0 = now();
            ProductsPage page (&delegate);
            page.setSize (820, 600);
            page.products = products;
            page.newCellsWithProducts();
            cells.push_back (now() - t0);

            t0 = now();
            page.reload();
            layout.push_back (now() - t0);

            t0 = now();

            TestSupport::runLoopUntil ([&page] { return everyCardHasItsImages (page); }, 120000, 5);

            images.push_back (now() - t0);

            t0 = now();
            page.tableView.layout();
            relayout.push_back (now() - t0);

            juce::Image canvas (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
            t0 = now();
            {
                juce::Graphics g (canvas);
                page.paintEntireComponent (g, true);
            }
            repaint.push_back (now() - t0);

            juce::Image card (juce::Image::ARGB, 377, 103, true);
            t0 = now();

            for (auto* cell : page.cells)
            {
                juce::Graphics g (card);
                cell->paintEntireComponent (g, true);
            }

            allCards.push_back (now() - t0);
            memory.push_back ((double) (residentKiB ("VmHWM:") - before) / 1024.0);
            peak.push_back ((double) residentKiB ("VmHWM:") / 1024.0);
        }

        // Posted repaints of the loaders go before the next round.
        TestSupport::runLoopFor (200);
    }

    f.cellsMs = median (cells);
    f.layoutMs = median (layout);
    f.imagesMs = median (images);
    f.relayoutMs = median (relayout);
    f.repaintMs = median (repaint);
    f.allCardsMs = median (allCards);
    f.memoryMiB = *std::max_element (memory.begin(), memory.end());
    f.peakMiB = *std::max_element (peak.begin(), peak.end());
    return f;
}

void printRow (const char* name, double small, double large, const char* unit)
{
    std::printf ("%-10s %10.1f %s %10.1f %s   ratio %7.1f\n", name, small, unit, large, unit, small > 0 ? large / small : 0.0);
}
}

int main (int argc, char** argv)
{
    const int small = argc > 1 ? std::atoi (argv[1]) : 10;
    const int large = argc > 2 ? std::atoi (argv[2]) : 1000;
    const int rounds = argc > 3 ? std::max (1, std::atoi (argv[3])) : 3;

    // Everything the page reads or writes lies in a temporary home and system root.
    const Sandbox sandbox ("productspage-bench");

    // The merge reports each product that is not installed on standard error.
    ::dup2 (::open ("/dev/null", O_WRONLY), 2);

    {
        juce::ScopedJuceInitialiser_GUI juce;

        const auto a = measure (small, rounds);
        const auto b = measure (large, rounds);

        std::printf ("products page benchmark: %d and %d generated products (%zu and %zu cards), %d rounds, medians\n",
                     small, large, a.cards, b.cards, rounds);
        printRow ("cells", a.cellsMs, b.cellsMs, "ms ");
        printRow ("layout", a.layoutMs, b.layoutMs, "ms ");
        printRow ("images", a.imagesMs, b.imagesMs, "ms ");
        printRow ("relayout", a.relayoutMs, b.relayoutMs, "ms ");
        printRow ("repaint", a.repaintMs, b.repaintMs, "ms ");
        printRow ("all cards", a.allCardsMs, b.allCardsMs, "ms ");
        printRow ("memory", a.memoryMiB, b.memoryMiB, "MiB");
        std::printf ("cards ratio %.1f; peak resident memory of the process %.1f MiB (goal: below 300 MiB with %d products)\n",
                     a.cards > 0 ? (double) b.cards / (double) a.cards : 0.0, b.peakMiB, large);
    }

    return 0;
}
