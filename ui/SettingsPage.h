#pragma once

#include "app/SettingsPageDelegate.h"
#include "install/TypeManager.h"
#include "ui/MyToggleButton.h"
#include "ui/SelectPluginsPopup.h"
#include "ui/borderImageButton.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The settings panel: a dark card over the whole controller with the plug-in formats to
// install ("Install" tab), the installed products to remove ("Uninstall" tab, "Wipe"), a
// catalogue reload, "Logout" and "Done"; staff accounts also get the test-server address
// with its switch and "Update ZEL", which fetches and starts the newest internal build.
//
// Nobody owns the panel: it adds itself to its parent and ends itself after its last call
// out ("Done", "Logout", reload, "Wipe", a started "Update ZEL"). It hides at once and is
// deleted from the message loop, so the click that closed it never returns into a deleted
// button, and a second click finds nothing to press. It also goes with its parent.
class SettingsPage : public juce::Component,
                     private juce::ComponentListener
{
public:
    SettingsPage (juce::Component* parent, SettingsPageDelegate* delegate, TypeManager* typeManager,
                  bool isStaff, bool useTestUrl, juce::String testUrl);
    ~SettingsPage() override;

    // What the products page's gear opens: reads the panel's settings from the controller's
    // settings file (writing nothing) and shows a new panel as a child of parent.
    static void openFromSettings (juce::Component* parent, SettingsPageDelegate* delegate,
                                  TypeManager* typeManager, juce::PropertiesFile& settings);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Takes the test-server address from pathEdit, refilling an empty field with the
    // development server's address first.
    void pathEditSetUrl();

    // The box that asks for at least one plug-in format.
    void showTypeInfo();

    // The box explaining that switched-off formats stay installed; once per panel.
    void showInfo();

    float panelWidth = 500.0f;
    float panelHeight = 350.0f;
    SettingsPageDelegate* delegate = nullptr;
    MyToggleButton logoutButton;
    MyToggleButton doneButton;
    MyToggleButton installTabButton;
    MyToggleButton uninstallTabButton;
    MyToggleButton wipeButton;
    std::unique_ptr<MyToggleButton> updateZELButton;   // staff only
    borderImageButton refreshButton;
    std::array<std::unique_ptr<juce::ToggleButton>, numPlugInFormats> formatToggles;   // by PlugInTarget
    bool infoShown = false;
    bool typesChanged = false;
    SelectPluginsPopup selectPluginsPopup;
    bool uninstallMode = false;
    bool isStaff = false;
    float staffOffset = 0.0f;
    juce::TextEditor pathEdit;
    juce::ToggleButton useTestUrlToggle;
    bool useTestUrl = false;
    juce::String testUrl;

private:
    // The tab looks: the selected tab filled, the other outlined.
    void showTab (bool uninstall);

    // "Done" and "Logout" first: at least one format on, and the info box seen after a change.
    bool passesClosingChecks (const TypeManager& types);

    // The actions that end the panel.
    void logout (TypeManager* types);
    void finish (TypeManager* types);
    void refresh();
    void wipe();
    void updateZel();

    // Hides the panel, makes its last call out and deletes it from the message loop.
    void closeAfter (const std::function<void()>& lastCallOut);

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    // Set once the panel has begun to close: it takes no second action.
    bool closing = false;
    juce::Component::SafePointer<juce::Component> parentWatched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPage)
};
