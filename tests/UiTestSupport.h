#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Helpers of the user-interface tests.
namespace UiTestSupport
{
// A top-level component on the (virtual) desktop, so that what it holds is showing.
class Window : public juce::Component
{
public:
    Window (int width, int height);
    ~Window() override;

    void paint (juce::Graphics& g) override;
};

// Presses and releases the left mouse button on the component's centre, or at a point of
// it, through the component's own mouse handlers, as JUCE delivers a click.
void click (juce::Component& component);
void clickAt (juce::Component& component, juce::Point<int> position);

// A mouse event at a point of the component, as its own handlers and its mouse listeners
// receive it.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers);

// The mouse handlers alone, for presses and releases at different places.
void press (juce::Component& component, juce::Point<int> position);
void release (juce::Component& component, juce::Point<int> position);

// The children of a component that are of type T.
template <typename T>
juce::Array<T*> childrenOfType (juce::Component& parent)
{
    juce::Array<T*> found;

    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            found.add (typed);

    return found;
}

// The colour of one pixel of the component as it paints itself.
juce::Colour pixelOf (juce::Component& component, juce::Point<int> position);

// The lines recorded by the test opener (TestSupport::makeRecordingOpener), which this
// installs as MARNHOLT_OPEN_COMMAND.
class OpenedPages
{
public:
    OpenedPages();

    juce::StringArray lines() const;

    // Waits until `count` pages were opened; true when they were.
    bool waitFor (int count) const;

private:
    juce::File record;
};
}
