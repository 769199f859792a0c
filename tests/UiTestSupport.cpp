#include "UiTestSupport.h"

#include "TestSupport.h"

#include <cstdlib>
#include <dlfcn.h>

namespace UiTestSupport
{
namespace
{
// A JUCE application installs an X error handler that ignores protocol errors; a test
// process is no JUCE application, and without a window manager (Xvfb) JUCE's window set-up
// asks for atoms that do not exist yet, which Xlib's default handler turns into an exit.
// Install the same forgiving handler.
void tolerateXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    static const bool installed = []
    {
        auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY);
        auto* setHandler = library != nullptr ? reinterpret_cast<SetErrorHandler> (::dlsym (library, "XSetErrorHandler")) : nullptr;

        if (setHandler != nullptr)
            setHandler ([] (void*, void*) { return 0; });

        return setHandler != nullptr;
    }();

    juce::ignoreUnused (installed);
}
}

Window::Window (int width, int height)
{
    tolerateXErrors();
    setOpaque (true);
    setSize (width, height);
    addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    setVisible (true);
}

Window::~Window()
{
    removeFromDesktop();
}

void Window::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff1f3f5));
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    const auto point = position.toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), point, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, point, now, 1, false };
}

void press (juce::Component& component, juce::Point<int> position)
{
    component.mouseDown (mouseEvent (component, position, juce::ModifierKeys::leftButtonModifier));
}

void release (juce::Component& component, juce::Point<int> position)
{
    component.mouseUp (mouseEvent (component, position, juce::ModifierKeys::leftButtonModifier));
}

void clickAt (juce::Component& component, juce::Point<int> position)
{
    // The release may delete the component; it is not touched afterwards.
    press (component, position);
    release (component, position);
}

void click (juce::Component& component)
{
    clickAt (component, component.getLocalBounds().getCentre());
}

juce::Colour pixelOf (juce::Component& component, juce::Point<int> position)
{
    return component.createComponentSnapshot (component.getLocalBounds(), false)
        .getPixelAt (position.x, position.y);
}

OpenedPages::OpenedPages()
    : record (TestSupport::sandbox().getChildFile ("opened-pages.txt"))
{
    record.deleteFile();
    auto opener = TestSupport::makeRecordingOpener (record);
    ::setenv ("MARNHOLT_OPEN_COMMAND", opener.getFullPathName().toRawUTF8(), 1);
}

juce::StringArray OpenedPages::lines() const
{
    juce::StringArray result;
    result.addLines (record.loadFileAsString());
    result.removeEmptyStrings();
    return result;
}

bool OpenedPages::waitFor (int count) const
{
    return TestSupport::runLoopUntil ([&] { return lines().size() >= count; }, 10000);
}
}
