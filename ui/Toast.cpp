/*
 * Shows a green message box over a parent in one of three ways. It can be a self-dismissing toast,
 * a box with one or two buttons that block the parent through a blocker component, or the terms
 * box with a link and a tick box. The box is centred in its parent and recentred when the parent
 * resizes, and it deletes itself when the parent is deleted. A button click goes through answer,
 * which hides the box, calls onResult once and deletes the toast on the message loop. The static
 * dropShadowShowing lets only one open toast at a time draw a shadow.
 */
#include "ui/Toast.h"

#include "app/Config.h"
#include "platform/Opener.h"
#include "ui/CustomFont.h"

namespace
{
const juce::Colour boxGreen { 0xff4bbf49 };
const juce::Colour titleColour { 0xff091c2a };
const juce::Colour linkColour { 0xffdfe6e9 };

// The terms box's link, in toast coordinates.
const juce::Rectangle<int> linkArea { 138, 195, 200, 20 };

int heightFor (const juce::String& caption1, const juce::String& caption2)
{
    // A box with any button is 170 high; a box with none is 140.
    return (caption1.isNotEmpty() || caption2.isNotEmpty()) ? 170 : 140;
}
}

// Shared by all toasts and cleared whenever one is answered, times out or loses its parent.
bool Toast::dropShadowShowing = false;

Toast::Toast (juce::String newTitle, juce::String newMessage, juce::String caption1, juce::String caption2)
    : boxHeight (heightFor (caption1, caption2))
{
    init (newTitle, newMessage, caption1, caption2);
}

Toast::Toast (juce::String newTitle, juce::String newMessage, juce::String caption1, juce::String caption2,
              int width, int height)
    : boxWidth (width), boxHeight (height)
{
    init (newTitle, newMessage, caption1, caption2);
}

Toast::~Toast()
{
    if (parentWatched != nullptr)
        parentWatched->removeComponentListener (this);
}

void Toast::init (juce::String newTitle, juce::String newMessage, juce::String caption1, juce::String caption2)
{
    title = newTitle;
    message = newMessage;

    // Only a toast created while no shadow is showing draws one; later toasts stay flat until the
    // flag is cleared.
    if (! dropShadowShowing)
    {
        dropShadowShowing = true;
        drawsShadow = true;
    }

    if (caption1.isEmpty() && caption2.isEmpty())
    {
        // A toast without captions gets no buttons and fades out on its own once showToast starts
        // its timer.
        autoDismiss = true;
        return;
    }

    const auto m = boxInset();
    const auto buttonY = boxHeight + m - 40;

    if (caption1.isNotEmpty())
        button1 = makeButton (caption1,
                              caption2.isNotEmpty() ? juce::Rectangle<int> (m + 22, buttonY, 56, 24)
                                                    : juce::Rectangle<int> ((boxWidth - 86) / 2 + m, boxHeight + m - 42, 86, 24),
                              1);

    if (caption2.isNotEmpty())
        button2 = makeButton (caption2, { boxWidth + m - 78, buttonY, 56, 24 }, 2);
}

std::unique_ptr<MyToggleButton> Toast::makeButton (const juce::String& caption, juce::Rectangle<int> bounds, int result)
{
    auto button = std::make_unique<MyToggleButton> (caption);
    button->shapeColour = titleColour;
    button->textColourFilled = juce::Colours::white;
    button->filled = true;
    button->setBounds (bounds);
    addAndMakeVisible (*button);

    button->onClick = [this, result]
    {
        // The second button of the terms box reports whether the terms were accepted.
        const auto ticked = result == 2 && tickBox != nullptr && tickBox->getToggleState();
        answer (ticked ? 1 : result);
    };

    return button;
}

void Toast::answer (int result)
{
    // Only the first click counts; later clicks before the deletion do nothing.
    if (answered)
        return;

    answered = true;
    setVisible (false);
    blocker.setVisible (false);

    // The box is deleted from the message loop, not inside its own button's click, and the
    // callback may end the parent (and the toast with it): watch for that.
    juce::Component::SafePointer<Toast> self (this);

    // onResult is copied first, so the call keeps a live function object even if the callback
    // deletes the toast.
    if (auto callback = onResult)
        callback (result);

    dropShadowShowing = false;

    // The SafePointer turns null if the callback's work deleted the toast, and then no second
    // deletion is queued.
    if (self != nullptr)
        juce::MessageManager::callAsync ([self] { delete self.getComponent(); });
}

void Toast::showToast (juce::String title, juce::String message, juce::Component* parent)
{
    auto* toast = new Toast (title, message, "", "");
    // A plain toast does not block its parent.
    toast->showOn (*parent, false);
    // The timer drives the fade and ends the toast after four seconds' worth of ticks.
    toast->startTimerHz (toast->timerHz);
}

Toast* Toast::showBoxWithButtons (juce::String title, juce::String message,
                                  juce::String button1, juce::String button2, juce::Component* parent)
{
    auto* toast = new Toast (title, message, button1, button2);
    toast->showOn (*parent, true);
    return toast;
}

Toast* Toast::showBoxWithButtons (juce::String title, juce::String message,
                                  juce::String button1, juce::String button2, juce::Component* parent,
                                  int width, int height)
{
    auto* toast = new Toast (title, message, button1, button2, width, height);
    toast->showOn (*parent, true);
    return toast;
}

Toast* Toast::showTermsAndPrivacy (juce::Component* parent)
{
    auto* toast = new Toast ("By using Marnholt Helper I accept the Marnholt terms and privacy policy",
                             " " + Config::termsPageUrl(), "", "DONE", 300, 200);
    toast->fontHeight = 14.0f;
    toast->showsLink = true;
    toast->showOn (*parent, true);

    toast->tickBox = std::make_unique<juce::ToggleButton> ("Yes, I accept");
    toast->tickBox->setColour (juce::ToggleButton::textColourId, linkColour);
    toast->tickBox->setBounds (123, 249, 150, 25);
    toast->addAndMakeVisible (*toast->tickBox);

    toast->placeInParent();
    return toast;
}

void Toast::showOn (juce::Component& parent, bool blocksParent)
{
    if (blocksParent)
    {
        blocker.setBounds (parent.getLocalBounds());
        // The blocker sits at z-order 99, just below the toast at 100, so it takes the clicks
        // meant for the parent.
        parent.addAndMakeVisible (blocker, 99);
    }

    parent.addAndMakeVisible (this, 100);
    parentWatched = &parent;
    parent.addComponentListener (this);
    placeInParent();
}

// Centres the box in the parent; again whenever the parent changes its size.
void Toast::placeInParent()
{
    if (auto* parent = getParentComponent())
    {
        const auto m = boxInset();
        // Worked example: an 800 by 600 parent and a 330 by 270 box give x 235 - m and y 165 - m,
        // with the bounds growing by m on each side.
        setBounds ((parent->getWidth() - boxWidth) / 2 - m, (parent->getHeight() - boxHeight) / 2 - m,
                   boxWidth + 2 * m, boxHeight + 2 * m);
    }
}

void Toast::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        placeInParent();
}

void Toast::componentBeingDeleted (juce::Component&)
{
    // The flag is cleared before deletion so a later toast can draw a shadow again.
    dropShadowShowing = false;
    delete this;
}

void Toast::paint (juce::Graphics& g)
{
    const auto m = boxInset();

    if (drawsShadow)
        juce::DropShadow (juce::Colour (0x80000000), shadowSize, {})
            .drawForRectangle (g, { shadowSize / 2 + margin, shadowSize / 2 + margin,
                                    boxWidth + shadowSize, boxHeight + shadowSize });

    g.setColour (boxGreen);
    g.fillRoundedRectangle (juce::Rectangle<int> (m, m, boxWidth, boxHeight).toFloat(), 6.0f);

    const auto titleFont = getCustomFont (fontLight).withHeight (fontHeight);
    g.setColour (titleColour);
    g.setFont (titleFont);
    g.drawFittedText (title, m + 10, m + 45, boxWidth - 20, 50, juce::Justification::centredTop, 3, 1.0f);

    if (showsLink)
    {
        juce::AttributedString link;
        link.setJustification (juce::Justification::centredTop);
        link.setWordWrap (juce::AttributedString::byWord);
        link.append (message, juce::Font (fontHeight, juce::Font::underlined), linkColour);
        link.draw (g, linkArea.toFloat());
        return;
    }

    // A short message is the headline of the box; a long one is body text.
    g.setColour (juce::Colours::white);
    // Messages longer than 49 characters use the lighter title font; shorter ones use a larger
    // semi-bold font.
    g.setFont (message.length() > 49 ? titleFont : getCustomFont (fontSemiBold).withHeight (19.5f));
    // A toast without buttons moves its message 8 pixels lower.
    g.drawFittedText (message, m + 10, m + 53 + (autoDismiss ? 8 : 0), boxWidth - 20, boxHeight - 90,
                      juce::Justification::centred, 5, 1.0f);
}

void Toast::timerCallback()
{
    ++ticks;

    // After four seconds' worth of ticks the toast deletes itself.
    if (ticks >= 4 * timerHz)
    {
        dropShadowShowing = false;
        delete this;
        return;
    }

    if (ticks >= 3 * timerHz)
    {
        // Worked example: at 3.5 seconds' worth of ticks, alpha is 0.5 * 255 = 127.5, which rounds
        // to 128.
        const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((4.0 * timerHz - ticks) / timerHz * 255.0));
        setAlpha ((float) alpha / 255.0f);
    }

    repaint();
}

void Toast::mouseDown (const juce::MouseEvent& e)
{
    // Only a click inside the terms box's link area opens the terms page.
    if (showsLink && linkArea.contains (e.getPosition()))
        Opener::openUrl (Config::termsPageUrl());
}
