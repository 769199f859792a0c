/*
 * Tests the shared page frame. The tests cover how the spinner, header and gear button are laid
 * out from the page size, how the spinner is added as the top child that catches clicks in its
 * area and removed again, the gear callback, and the delayed visibility hook that runs only once
 * the page is actually showing. CountingPage overrides the hook and counts into a shared counter,
 * so the count can still be read after the page is destroyed.
 */
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "ui/MarnPage.h"

#include <gtest/gtest.h>

namespace
{
// Counts its visibility hook in a counter that outlives the page.
class CountingPage : public MarnPage
{
public:
    explicit CountingPage (std::shared_ptr<int> counter) : calls (std::move (counter)) {}
    void didBecomeVisible() override { ++*calls; }

private:
    std::shared_ptr<int> calls;
};
}

TEST (PageFrame, LayoutFollowsThePageSize)
{
    struct Case { int w, h; juce::Rectangle<int> spinner, header, gear; };
    // The 100x100 spinner is centred at ((w-100)/2, (h-100)/2), truncated, so 820x600 gives (360,
    // 250). The header starts at x 100 and is w-100 wide but never below 0, and 54 high. The gear
    // sits 36 pixels left of the header's right edge, in header coordinates: 720 - 36 = 684, and 0
    // - 36 = -36.
    const Case cases[] = {
        { 300, 200, { 100, 50, 100, 100 },  { 100, 0, 200, 54 }, { 164, 11, 24, 24 } },
        { 820, 600, { 360, 250, 100, 100 }, { 100, 0, 720, 54 }, { 684, 11, 24, 24 } },
        { 301, 201, { 100, 50, 100, 100 },  { 100, 0, 201, 54 }, { 165, 11, 24, 24 } },
        { 99, 99,   { 0, 0, 100, 100 },     { 100, 0, 0, 54 },   { -36, 11, 24, 24 } },  // -0.5 truncates to 0
    };

    for (const auto& c : cases)
    {
        MarnPage page;
        page.setSize (c.w, c.h);
        EXPECT_EQ (page.spinner.getBounds(), c.spinner) << c.w;
        EXPECT_EQ (page.header.getBounds(), c.header) << c.w;
        EXPECT_EQ (page.header.gearButton.getBounds(), c.gear) << c.w;
    }
}

TEST (PageFrame, SpinnerShowsOnTopAndSwallowsClicks)
{
    MarnPage page;
    page.setSize (300, 200);
    page.setVisible (true);
    juce::Component content;
    content.setBounds (page.getLocalBounds());
    page.addAndMakeVisible (content);

    // Before its first show the spinner has no parent and no running timer, so hiding it then has
    // no effect.
    EXPECT_FALSE (page.spinner.isTimerRunning());
    page.setSpinnerVisible (false);  // not shown: nothing changes
    EXPECT_EQ (page.spinner.getParentComponent(), nullptr);

    page.setSpinnerVisible (true);
    page.setSpinnerVisible (true);
    EXPECT_EQ (page.getChildren().getLast(), &page.spinner);
    // Three children after two calls shows the spinner was added only once.
    EXPECT_EQ (page.getNumChildComponents(), 3);
    EXPECT_TRUE (page.spinner.isTimerRunning());
    // While the spinner shows, its timer ticks every 16 ms.
    EXPECT_EQ (page.spinner.getTimerInterval(), 16);
    EXPECT_EQ (page.getComponentAt (150, 100), &page.spinner);
    // The point (20, 100) lies left of the spinner's 100-200 span, so clicks there reach the
    // content below.
    EXPECT_EQ (page.getComponentAt (20, 100), &content);

    page.setSpinnerVisible (false);
    EXPECT_EQ (page.spinner.getParentComponent(), nullptr);
    EXPECT_FALSE (page.spinner.isTimerRunning());
    // Hiding removes the spinner from the page and stops its timer, but leaves its own visible
    // flag set.
    EXPECT_TRUE (page.spinner.isVisible());
    EXPECT_EQ (page.getComponentAt (150, 100), &content);
}

TEST (PageFrame, GearClickReachesTheHeaderCallback)
{
    MarnPage page;
    page.setSize (300, 200);

    UiTestSupport::click (page.header.gearButton);  // no callback: nothing happens

    juce::Component* clicked = nullptr;
    page.header.onGearClicked = [&] (juce::Component* gear) { clicked = gear; };
    UiTestSupport::click (page.header.gearButton);
    EXPECT_EQ (clicked, &page.header.gearButton);
    // The gear never takes the keyboard focus.
    EXPECT_FALSE (page.header.gearButton.getWantsKeyboardFocus());
    EXPECT_TRUE (page.header.gearButton.image.isValid());
}

// The hook runs once the page is really showing, once per request, and never after the page
// has gone.
TEST (PageFrame, VisibilityHookRunsOnceThePageShows)
{
    UiTestSupport::Window window (400, 300);
    auto calls = std::make_shared<int> (0);

    {
        CountingPage page (calls);
        page.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (page);
        // The hook is put off to a later tick rather than run inside willBecomeVisible.
        page.willBecomeVisible();

        EXPECT_EQ (*calls, 0) << "not before the first tick";
        EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return *calls == 1; }, 5000));
        TestSupport::runLoopFor (300);
        EXPECT_EQ (*calls, 1);

        // Hidden, the page waits; shown again, the hook runs.
        window.setVisible (false);
        // While the window is hidden the request stays pending, and it fires once the window shows
        // again.
        page.willBecomeVisible();
        TestSupport::runLoopFor (300);
        EXPECT_EQ (*calls, 1);
        window.setVisible (true);
        EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return *calls == 2; }, 5000));

        // Two requests before the first tick: two calls.
        page.willBecomeVisible();
        page.willBecomeVisible();
        EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return *calls == 4; }, 5000));

        // A request still pending when the page goes.
        window.setVisible (false);
        page.willBecomeVisible();
    }

    // The page has been destroyed with its request still pending, and that request never fires, so
    // the count stays at 4.
    window.setVisible (true);
    TestSupport::runLoopFor (400);
    EXPECT_EQ (*calls, 4);
}
