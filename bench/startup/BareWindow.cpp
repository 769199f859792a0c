// The reference of the start-up benchmark: the least a JUCE application does to show a page,
// a document window of the application's size whose content fills itself with one colour.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct Page : public juce::Component
{
    Page() { setSize (820, 600); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff3d4d58)); }
};

struct BareWindowApplication : public juce::JUCEApplication
{
    const juce::String getApplicationName() override    { return "Bare Window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("Bare Window", juce::Colours::black, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (new Page(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

    std::unique_ptr<juce::DocumentWindow> window;
};
}

START_JUCE_APPLICATION (BareWindowApplication)
