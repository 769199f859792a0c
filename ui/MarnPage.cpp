#include "ui/MarnPage.h"

MarnPage::Spinner::Spinner()
{
    setInterceptsMouseClicks (true, true);
}

void MarnPage::Spinner::paint (juce::Graphics& g)
{
    if (! isTimerRunning())
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto radius = 0.4f * juce::jmin (w, h);
    const auto thickness = 0.15f * radius;

    juce::Path bar;
    bar.addRoundedRectangle (0.4f * radius, -0.5f * thickness, 0.6f * radius, thickness, 0.5f * thickness);

    // The phase comes from the clock, not from the repaint count, so the animation keeps its
    // pace however often the timer gets to repaint.
    const auto animationIndex = (int) ((juce::Time::getMillisecondCounter() / 100) % 12);

    for (int i = 0; i < 12; ++i)
    {
        const auto n = (i + 12 - animationIndex) % 12;
        g.setColour (colour.withMultipliedAlpha ((float) (n + 1) / 12.0f));
        g.fillPath (bar, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 6.0f)
                             .translated (0.5f * w, 0.5f * h));
    }
}

void MarnPage::Spinner::timerCallback()
{
    repaint();
}

MarnPage::VisibilityTimer::~VisibilityTimer() = default;

void MarnPage::VisibilityTimer::timerCallback()
{
    // The callback may delete this timer: run a copy, so the function being executed is not
    // the one destroyed with it.
    auto run = callback;
    run();
}

MarnPage::MarnPage()
{
    addAndMakeVisible (header);
}

MarnPage::~MarnPage() = default;

void MarnPage::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    spinner.setBounds ((int) ((w - 100) * 0.5), (int) ((h - 100) * 0.5), 100, 100);
    header.setBounds (100, 0, w - 100, 54);
}

void MarnPage::didBecomeVisible()
{
}

void MarnPage::setSpinnerVisible (bool visible)
{
    if (visible)
    {
        spinner.setVisible (true);
        addChildComponent (spinner, -1);
        spinner.startTimer (16);
    }
    else
    {
        spinner.stopTimer();
        removeChildComponent (&spinner);
    }
}

void MarnPage::willBecomeVisible()
{
    auto* timer = visibilityTimers.add (new VisibilityTimer());

    timer->callback = [this, timer]
    {
        if (! isShowing())
            return;

        timer->stopTimer();
        didBecomeVisible();
        visibilityTimers.removeObject (timer);
    };

    timer->startTimer (100);
}
