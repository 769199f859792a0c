/*
 * Tests the Toast boxes and notices inside a plain parent component. It checks their bounds and
 * button bounds, and a notice's fade driven by a 33 ms timer. It checks that a box with buttons
 * answers one click and then removes itself along with the layer that blocks the page. It also
 * covers the shared drop-shadow flag, the terms link, and that toasts are deleted with their
 * parent. Toasts are children of the parent, so the tests find them through childrenOfType and
 * watch their deletion through SafePointer.
 */
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/Config.h"
#include "ui/Toast.h"

#include <gtest/gtest.h>

namespace
{
Toast* onlyToastOf (juce::Component& parent)
{
    auto toasts = UiTestSupport::childrenOfType<Toast> (parent);
    // Null unless exactly one toast is present, so a test that expects a single notice fails its
    // null check when a second one appears.
    return toasts.size() == 1 ? toasts.getFirst() : nullptr;
}

struct Parent : public juce::Component
{
    Parent (int w, int h)
    {
        setSize (w, h);
        setVisible (true);
        // The shadow flag is static and shared by every toast, so each new parent resets it and a
        // case starts no matter what an earlier case left behind.
        Toast::dropShadowShowing = false;
    }
};
}

TEST (Toast, BoxesAndButtonsLieWhereTheyShould)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        std::function<Toast* (juce::Component*)> show;
        R toast, button1, button2;
    };

    // Each box is centred in the 820 by 450 parent: the notice's 450 by 320 at 185, 65 leaves 185
    // on each side (185 + 450 + 185 = 820) and 65 above and below (65 + 320 + 65 = 450). The fifth
    // case's 400 by 100 request gives a 580 by 280 box at 120, 85. A missing caption means no
    // button.
    const Case cases[] = {
        { [] (juce::Component* p) { Toast::showToast ("Drovel", "Installation complete!", p); return onlyToastOf (*p); },
          { 185, 65, 450, 320 }, {}, {} },
        { [] (juce::Component* p) { return Toast::showBoxWithButtons ("Drovel", "Uninstall?", "YES", "NO", p); },
          { 185, 50, 450, 350 }, { 112, 220, 56, 24 }, { 282, 220, 56, 24 } },
        { [] (juce::Component* p) { return Toast::showBoxWithButtons ("Drovel", "Install error: x", "OK", "", p); },
          { 185, 50, 450, 350 }, { 182, 218, 86, 24 }, {} },
        { [] (juce::Component* p) { return Toast::showBoxWithButtons ("Title", "Only the second", "", "NO", p); },
          { 185, 50, 450, 350 }, {}, { 282, 220, 56, 24 } },
        { [] (juce::Component* p) { return Toast::showBoxWithButtons ("Title", "Sized", "A", "B", p, 400, 100); },
          { 120, 85, 580, 280 }, { 112, 150, 56, 24 }, { 412, 150, 56, 24 } },
        { [] (juce::Component* p) { return Toast::showTermsAndPrivacy (p); },
          { 170, 35, 480, 380 }, {}, { 312, 250, 56, 24 } },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        Parent parent (820, 450);
        auto* toast = cases[i].show (&parent);
        ASSERT_NE (toast, nullptr) << i;

        EXPECT_EQ (toast->getBounds(), cases[i].toast) << i;
        // A button that does not exist compares as an empty rectangle, which matches the table's
        // {}.
        EXPECT_EQ (toast->button1 != nullptr ? toast->button1->getBounds() : R(), cases[i].button1) << i;
        EXPECT_EQ (toast->button2 != nullptr ? toast->button2->getBounds() : R(), cases[i].button2) << i;

        // The box stays centred when the parent changes its size.
        parent.setSize (1000, 600);
        // After the resize to 1000 by 600 the box must have moved so that its centre is the
        // parent's centre again.
        EXPECT_EQ (toast->getBounds().getCentre(), parent.getLocalBounds().getCentre()) << i;
    }
}

// A notice stays opaque for 3 seconds, fades over the 4th and deletes itself.
TEST (Toast, NoticeFadesAndGoes)
{
    Parent parent (820, 450);
    Toast::showToast ("Drovel", "Installation complete!", &parent);
    juce::Component::SafePointer<Toast> toast (onlyToastOf (parent));
    ASSERT_NE (toast.getComponent(), nullptr);
    // 33 ms per tick, so the notice's 120 ticks last about 4 seconds.
    EXPECT_EQ (toast->getTimerInterval(), 33);
    EXPECT_TRUE (toast->isVisible());

    // Two seconds in, the notice must still exist and be fully opaque.
    TestSupport::runLoopFor (2000);
    ASSERT_NE (toast.getComponent(), nullptr);
    EXPECT_EQ (toast->getAlpha(), 1.0f);

    // Waits until the fade starts. The next check requires the notice to exist at that point, so
    // it does not vanish without fading.
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return toast == nullptr || toast->getAlpha() < 0.9f; }, 4000));
    ASSERT_NE (toast.getComponent(), nullptr) << "fades before it goes";
    EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return toast == nullptr; }, 4000));
    EXPECT_TRUE (UiTestSupport::childrenOfType<Toast> (parent).isEmpty());
    EXPECT_FALSE (Toast::dropShadowShowing);
}

TEST (Toast, FadeStepsByTick)
{
    Parent parent (820, 450);
    Toast::showToast ("Drovel", "Installation complete!", &parent);
    juce::Component::SafePointer<Toast> toast (onlyToastOf (parent));
    // With the timer stopped, only the direct callbacks below advance the ticks, so the alpha at
    // each tick is exact.
    toast->stopTimer();

    struct Step { int tick; int alpha; };
    // Alpha stays 255 up to tick 90 and then falls by about 8.5 per tick over 30 ticks: tick 105
    // is halfway (255 × 15/30 = 127.5, shown as 128) and tick 119 leaves 255/30 = 8.5, shown as 8.
    const Step steps[] = { { 89, 255 }, { 90, 255 }, { 91, 246 }, { 105, 128 }, { 119, 8 } };

    for (const auto& step : steps)
    {
        while (toast->ticks < step.tick)
            static_cast<juce::Timer&> (*toast).timerCallback();

        EXPECT_EQ (juce::roundToInt (toast->getAlpha() * 255.0f), step.alpha) << step.tick;
    }

    static_cast<juce::Timer&> (*toast).timerCallback();
    // The 120th tick deletes the notice, so the SafePointer is null straight after it.
    EXPECT_EQ (toast.getComponent(), nullptr) << "gone at tick 120";
}

// A box answers once, through a real click on its button, hides at once and is deleted
// from the message loop, with its click-swallowing layer.
TEST (Toast, BoxAnswersOnceAndGoes)
{
    struct Case { juce::String caption1, caption2; bool terms; bool ticked; int button; int result; };
    // For the terms box the result depends on the tick box rather than the button: button 2 gives
    // 1 when ticked and 2 when not.
    const Case cases[] = {
        { "OK",  "",   false, false, 1, 1 },
        { "YES", "NO", false, false, 1, 1 },
        { "YES", "NO", false, false, 2, 2 },
        { "",    "",   true,  true,  2, 1 },
        { "",    "",   true,  false, 2, 2 },
    };

    for (const auto& c : cases)
    {
        Parent parent (820, 450);
        juce::Component page;
        page.setBounds (parent.getLocalBounds());
        // A page under the box stands in for the content the blocker must cover.
        parent.addAndMakeVisible (page);

        auto* box = c.terms ? Toast::showTermsAndPrivacy (&parent)
                            : Toast::showBoxWithButtons ("Drovel", "Uninstall?", c.caption1, c.caption2, &parent);
        juce::Component::SafePointer<Toast> watch (box);

        juce::Array<int> results;
        box->onResult = [&] (int result) { results.add (result); };

        if (c.terms)
            box->tickBox->setToggleState (c.ticked, juce::dontSendNotification);

        // The blocker lies over the page at this point, so clicks there reach the blocker and not
        // the page.
        EXPECT_EQ (parent.getComponentAt (10, 10), &box->blocker) << "the page is blocked";

        auto& button = c.button == 1 ? *box->button1 : *box->button2;
        UiTestSupport::click (button);
        // The second click checks that the box answers only once: results must hold a single
        // value.
        UiTestSupport::click (button);

        EXPECT_EQ (results, juce::Array<int> { c.result }) << c.caption1 << c.terms;
        EXPECT_FALSE (box->isVisible());
        // The blocker is out of the way as soon as the box has answered, before the box itself is
        // deleted.
        EXPECT_EQ (parent.getComponentAt (10, 10), &page) << "the page takes clicks again";
        EXPECT_FALSE (Toast::dropShadowShowing);

        // The box is deleted later from the message loop, and afterwards only the page remains a
        // child of the parent.
        EXPECT_TRUE (TestSupport::runLoopUntil ([&] { return watch == nullptr; }, 2000));
        EXPECT_EQ (parent.getNumChildComponents(), 1);
    }
}

TEST (Toast, OnlyOneToastDrawsTheShadowAtATime)
{
    Parent parent (820, 450);
    auto* first = Toast::showBoxWithButtons ("1", "first", "OK", "", &parent);
    auto* second = Toast::showBoxWithButtons ("2", "second", "OK", "", &parent);
    // The first box takes the shared shadow and the second, shown while the first is still up,
    // does not.
    EXPECT_TRUE (first->drawsShadow);
    EXPECT_FALSE (second->drawsShadow);

    // Only the newest box can be answered: it lies on top.
    EXPECT_EQ (parent.getComponentAt (10, 10), &second->blocker);
    // Answering the second box clears the shared flag, so the third box takes the shadow even
    // though the first is still shown.
    UiTestSupport::click (*second->button1);

    auto* third = Toast::showBoxWithButtons ("3", "third", "OK", "", &parent);
    EXPECT_TRUE (third->drawsShadow);
}

TEST (Toast, TermsLinkOpensTheTermsPageAndKeepsTheBox)
{
    UiTestSupport::OpenedPages opened;
    Parent parent (820, 600);
    auto* box = Toast::showTermsAndPrivacy (&parent);
    juce::Component::SafePointer<Toast> watch (box);

    // The message is a space followed by the terms URL; the clicks below hit the link drawn from
    // it.
    EXPECT_EQ (box->message, " " + Config::termsPageUrl());
    EXPECT_EQ (box->tickBox->getButtonText(), "Yes, I accept");
    EXPECT_EQ (box->tickBox->getBounds(), juce::Rectangle<int> (123, 249, 150, 25));
    EXPECT_EQ (box->button2->text, "DONE");

    // The first click, just left of the link, must open nothing; the second, on the link's last
    // pixel, opens exactly one page.
    UiTestSupport::clickAt (*box, { 137, 200 });  // just left of the link
    UiTestSupport::clickAt (*box, { 337, 214 });  // its last pixel
    ASSERT_TRUE (opened.waitFor (1));
    // The extra wait gives a wrongly opened second page time to appear before the lines are
    // compared.
    TestSupport::runLoopFor (200);

    EXPECT_EQ (opened.lines(), juce::StringArray { Config::termsPageUrl() });
    // Opening the link must leave the box in place and visible.
    EXPECT_NE (watch.getComponent(), nullptr);
    EXPECT_TRUE (box->isVisible());
}

// Nobody owns a box: when its parent goes first, the box goes with it.
TEST (Toast, BoxGoesWithItsParent)
{
    // The SafePointers outlive the parent's scope and become null when their components are
    // deleted.
    juce::Component::SafePointer<Toast> box;
    juce::Component::SafePointer<Toast> notice;

    {
        Parent parent (820, 450);
        box = Toast::showBoxWithButtons ("Drovel", "Uninstall?", "YES", "NO", &parent);
        Toast::showToast ("Drovel", "Installation complete!", &parent);
        // The notice is the last child because it was added after the box.
        notice = UiTestSupport::childrenOfType<Toast> (parent).getLast();
    }

    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (notice.getComponent(), nullptr);
    // Deleting the toasts with their parent also clears the shared shadow flag.
    EXPECT_FALSE (Toast::dropShadowShowing);
}
