/*
 * Lays out and runs the settings panel. Every position is derived from panelWidth and panelHeight,
 * centred in the parent, with staffOffset pushing the lower rows down to make room for the
 * staff-only address row. The format toggles write straight into the TypeManager's active flags
 * and only set typesChanged. The tab buttons switch showTab between the format toggles and the
 * uninstall list. Each closing action checks the closing flag, and "Done" and "Logout" also run
 * passesClosingChecks, before calling closeAfter. closeAfter hides the panel, calls the delegate
 * once and deletes the panel on the message loop. Through the parent's ComponentListener the panel
 * follows the parent's size and is deleted together with it.
 */
#include "ui/SettingsPage.h"

#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "cloud/MarnetRequest.h"
#include "install/ResponseHandler.h"
#include "ui/CustomFont.h"
#include "ui/MarnCAUI.h"
#include "ui/Toast.h"

#include <MarnholtResources.h>

#include <algorithm>

namespace
{
const juce::Colour veil { 0x70000000 };
const juce::Colour shadow { 0x80000000 };
const juce::Colour card { 0xff091c2a };
const juce::Colour cardOutline { 0xffbdbfc0 };
const juce::Colour heading { 0xffdfe6ea };
const juce::Colour lightText { 0xffe0e6ea };
const juce::Colour greyLine { 0xff7b8a90 };
const juce::Colour blue { 0xff0196ff };
const juce::Colour red { 0xfff54c4c };
const juce::Colour green { 0xff4abf48 };
const juce::Colour white { 0xffffffff };
const juce::Colour addressTint { 0x0ffd171b };

// Positions are worked out in floats and cut toward zero.
juce::Rectangle<int> truncated (float x, float y, float width, float height)
{
    // Worked example: truncated (12.7f, -0.5f, 25.9f, 24.0f) gives x 12, y 0, width 25 and height
    // 24.
    return { (int) x, (int) y, (int) width, (int) height };
}

void setTabLook (MyToggleButton& tab, bool selected, juce::Colour selectedColour)
{
    tab.filled = selected;
    // A selected tab is filled in its own colour with white text; an unselected one is outlined in
    // light text.
    tab.shapeColour = selected ? selectedColour : lightText;
    tab.textColourOutlined = lightText;
    tab.textColourFilled = white;
    tab.repaint();
}

// A format tick box and its column: AAX and VST on the left, AU and VST3 170 pixels right.
juce::Point<float> formatOffset (int index)
{
    // Worked example: index 0 gives (0, 0), index 1 gives (170, 0), index 2 gives (0, 40) and
    // index 3 gives (170, 40).
    return { index % 2 == 0 ? 0.0f : 170.0f, index < 2 ? 0.0f : 40.0f };
}
}

SettingsPage::SettingsPage (juce::Component* parent, SettingsPageDelegate* delegateToUse, TypeManager* typeManager,
                            bool staff, bool useTestUrlToUse, juce::String testUrlToUse)
    : delegate (delegateToUse),
      isStaff (staff),
      useTestUrl (useTestUrlToUse),
      testUrl (testUrlToUse)
{
    jassert (parent != nullptr && typeManager != nullptr);

    if (isStaff)
    {
        // Staff panels are 60 pixels taller, and every row below the header moves down by the same
        // 60.
        panelHeight = 410.0f;
        staffOffset = 60.0f;

        pathEdit.setColour (juce::TextEditor::textColourId, lightText);
        pathEdit.setColour (juce::TextEditor::outlineColourId, greyLine);
        pathEdit.setColour (juce::TextEditor::backgroundColourId, addressTint);
        pathEdit.setJustification (juce::Justification::centredLeft);
        pathEdit.setMultiLine (false);
        pathEdit.setReturnKeyStartsNewLine (false);
        pathEdit.setTabKeyUsedAsCharacter (false);
        pathEdit.setFont (MarnCAUI::Fonts::plain16());

        // The text last: a text editor gives its font and colour only to text added afterwards,
        // and the address shown at first must look like the one typed later.
        pathEdit.setText (testUrl, true);
        addAndMakeVisible (pathEdit);

        // Return drops the keyboard focus and then takes the typed address, replacing an empty
        // field with the development server's address.
        pathEdit.onReturnKey = [this]
        {
            if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
                focused->giveAwayKeyboardFocus();

            pathEditSetUrl();
        };

        addAndMakeVisible (useTestUrlToggle);
        useTestUrlToggle.setToggleState (useTestUrl, juce::dontSendNotification);
        // The switch only changes the member; the delegate learns of it when "Done" is pressed.
        useTestUrlToggle.onClick = [this] { useTestUrl = useTestUrlToggle.getToggleState(); };
    }

    for (int i = 0; i < numPlugInFormats; ++i)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (" ");
        toggle->setColour (juce::ToggleButton::textColourId, lightText);
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, greyLine);
        addAndMakeVisible (*toggle);
        // The toggle's index is the index into typeManager->active, so both keep the same order of
        // formats.
        toggle->setToggleState (typeManager->active[i], juce::dontSendNotification);

        // The switch takes effect in the controller's format settings at once; "Done" only
        // learns that something changed, even when a second click restored the old state.
        toggle->onClick = [this, i, box = toggle.get(), typeManager]
        {
            typeManager->active[i] = box->getToggleState();
            typesChanged = true;
        };

        formatToggles[(size_t) i] = std::move (toggle);
    }

    setSize (100, 100);

    installTabButton.text = "Install";
    addAndMakeVisible (installTabButton);
    installTabButton.onClick = [this] { showTab (false); };
    // The panel opens on the install tab with "Wipe" hidden.
    setTabLook (installTabButton, true, blue);
    setTabLook (uninstallTabButton, false, red);
    wipeButton.setVisible (false);

    uninstallTabButton.text = "Uninstall";
    addAndMakeVisible (uninstallTabButton);
    uninstallTabButton.onClick = [this] { showTab (true); };

    logoutButton.text = "Logout";
    addAndMakeVisible (logoutButton);
    logoutButton.onClick = [this, typeManager] { logout (typeManager); };

    if (isStaff)
    {
        updateZELButton = std::make_unique<MyToggleButton> ("Update ZEL");
        addAndMakeVisible (*updateZELButton);
        updateZELButton->onClick = [this] { updateZel(); };
    }

    wipeButton.text = "Wipe";
    wipeButton.shapeColour = red;
    wipeButton.textColourOutlined = red;
    // Added without being shown, so "Wipe" appears only when showTab switches to the uninstall
    // tab.
    addChildComponent (wipeButton);
    wipeButton.onClick = [this] { wipe(); };

    doneButton.text = "Done";
    doneButton.shapeColour = green;
    doneButton.textColourFilled = card;
    doneButton.font = getCustomFont (fontRegular);
    doneButton.filled = true;
    doneButton.repaint();
    addAndMakeVisible (doneButton);
    doneButton.onClick = [this, typeManager] { finish (typeManager); };

    refreshButton.image = juce::ImageCache::getFromMemory (MarnholtResources::refreshImage_png,
                                                           MarnholtResources::refreshImage_pngSize);
    refreshButton.onClick = [this] { refresh(); };
    addAndMakeVisible (refreshButton);

    setVisible (true);
    parent->addAndMakeVisible (this);

    // The controller's layout never touches the panel: it follows its parent's size itself.
    parentWatched = parent;
    parent->addComponentListener (this);
    // Lays the panel out at once, because the constructor's own children were only added after any
    // earlier resize.
    resized();
}

SettingsPage::~SettingsPage()
{
    if (parentWatched != nullptr)
        parentWatched->removeComponentListener (this);

    for (auto& toggle : formatToggles)
        toggle.reset();

    updateZELButton.reset();
}

void SettingsPage::openFromSettings (juce::Component* parent, SettingsPageDelegate* delegateToUse,
                                     TypeManager* typeManager, juce::PropertiesFile& settings)
{
    globalLoggerLog ("start settings menu, vst2folder: <" + settings.getValue ("vst2folder", {}) + ">");

    const auto staff = Config::isStaffEmail (settings.getValue ("email", {}));
    const auto useTest = settings.getBoolValue ("useTestUrl", false);
    // Without a stored address the development server is used.
    const auto address = settings.getValue ("testUrl", Config::developmentServer());

    // The panel owns itself from here on.
    new SettingsPage (parent, delegateToUse, typeManager, staff, useTest, address);
}

//==============================================================================
void SettingsPage::resized()
{
    auto* parent = getParentComponent();
    const auto area = parent != nullptr ? parent->getLocalBounds() : getParentMonitorArea();
    // The panel covers its whole parent, with the monitor area as the fallback when it has none,
    // so the veil darkens everything behind the card.
    setBounds (0, 0, area.getWidth(), area.getHeight());

    const auto w = panelWidth;
    const auto h = panelHeight;
    // Worked example: an 800 by 600 parent and a 500 by 350 panel give dx 150 and dy 125, so the
    // refresh button sits at x 150 + 500 - 158 = 492.
    const auto dx = ((float) area.getWidth() - w) * 0.5f;
    const auto dy = ((float) area.getHeight() - h) * 0.5f;
    const auto s = staffOffset;

    refreshButton.setBounds (truncated (dx + w - 158, dy + 16, 25, 25));
    logoutButton.setBounds (truncated (dx + w - 105, dy + 16, 86, 25));

    if (updateZELButton != nullptr)
        updateZELButton->setBounds (truncated (dx + w - 105, dy + s + 54, 86, 25));

    installTabButton.setBounds (truncated (dx + 25, dy + s + 56, 86, 24));
    uninstallTabButton.setBounds (truncated (dx + 128, dy + s + 56, 86, 24));
    doneButton.setBounds (truncated (dx + w - 105, dy + h - 43, 86, 24));
    wipeButton.setBounds (truncated (dx + 25, dy + h - 43, 86, 24));
    // The list always gets h - 185 - s in height: 350 - 185 = 165 without the staff row, and 410 -
    // 185 - 60 = 165 with it.
    selectPluginsPopup.setBounds (truncated (dx + 5, dy + s + 139, w - 10, h - 185 - s));

    for (int i = 0; i < numPlugInFormats; ++i)
    {
        const auto offset = formatOffset (i);
        formatToggles[(size_t) i]->setBounds (truncated (dx + 38 + offset.x, dy + s + 146 + offset.y, 25, 25));
    }

    if (isStaff)
    {
        // The staff address row sits at a fixed 60 below the card's top and is not shifted by
        // staffOffset.
        pathEdit.setBounds (truncated (dx + 78, dy + 60, 297, 22));
        useTestUrlToggle.setBounds (truncated (dx + 42, dy + 60, 25, 25));
    }
}

void SettingsPage::paint (juce::Graphics& g)
{
    const auto w = panelWidth;
    const auto h = panelHeight;
    // The card is centred in the parent in the same way as in resized, so painted parts and child
    // components line up.
    const auto x0 = ((float) getParentWidth() - w) * 0.5f;
    const auto y0 = ((float) getParentHeight() - h) * 0.5f;
    const auto s = staffOffset;

    g.fillAll (veil);

    // The shadow's rectangle extends 25 pixels beyond the card on every side.
    juce::DropShadow (shadow, 50, {}).drawForRectangle (g, truncated (x0 - 25, y0 - 25, w + 50, h + 50));

    g.setColour (card);
    g.fillRoundedRectangle (x0, y0, w, h, 4.0f);
    g.setColour (cardOutline);
    g.drawRoundedRectangle (x0, y0, w, h, 4.0f, 1.5f);

    g.setColour (heading);
    g.setFont (getCustomFont (fontSemiBold).withHeight (20.0f));
    g.drawText ("Marnholt Helper Settings", truncated (x0 + 25, y0 + 17, w, 15), juce::Justification::topLeft, true);

    g.setFont (getCustomFont (fontLight).withHeight (9.0f));
    g.drawText ("RELOAD HELPER", truncated (x0 + 274, y0 + 24, 70, 15), juce::Justification::topLeft, true);

    // The tab row's underline, with a gap under the selected tab only.
    const auto lineY = (float) (int) (y0 + s + 98);
    const auto lineEnd = x0 + w - 20;

    auto segment = [&] (float from, float to)
    {
        if (to > from)
            g.fillRect (juce::Rectangle<float> (from, lineY, to - from, 1.0f));
    };

    g.setColour (greyLine);
    const auto installTab = installTabButton.getBounds();
    const auto uninstallTab = uninstallTabButton.getBounds();

    if (uninstallMode)
    {
        // On the uninstall tab the line runs under the install tab and stops at the uninstall tab,
        // leaving the gap under the selected tab.
        segment ((float) installTab.getX(), (float) uninstallTab.getX());
        segment ((float) uninstallTab.getRight(), lineEnd);
    }
    else
    {
        // On the install tab the line starts at the install tab's right edge, so the part under
        // that tab stays open.
        segment ((float) installTab.getRight(), lineEnd);
    }

    // An arrow from the selected tab down to its section's caption.
    const auto& tab = uninstallMode ? uninstallTab : installTab;
    // The arrow hangs from the middle of the selected tab: a 25-pixel stem with two short strokes
    // forming its head at the bottom.
    const auto cx = (float) (tab.getX() + tab.getWidth() / 2);
    const auto b = (float) tab.getBottom();

    g.setColour (uninstallMode ? red : blue);
    g.fillRect (juce::Rectangle<float> (cx, b, 1.0f, 25.0f));
    g.drawLine (cx + 0.5f, b + 25.0f, cx + 4.0f, b + 21.5f, 1.0f);
    g.drawLine (cx + 0.5f, b + 25.0f, cx - 3.0f, b + 21.5f, 1.0f);

    const auto semiBold = getCustomFont (fontSemiBold);
    g.setFont (semiBold.withHeight (20.0f));
    g.drawText (uninstallMode ? "Uninstall Marnholt Plug-ins" : "Install Plug-in formats",
                truncated (x0 + 40, y0 + s + 113, 350, 20), juce::Justification::left, true);

    // The format names stay drawn under the uninstall list, which covers them.
    g.setColour (heading);
    g.setFont (semiBold.withHeight (13.0f));

    for (int i = 0; i < numPlugInFormats; ++i)
    {
        const auto offset = formatOffset (i);
        // Each name is drawn 30 pixels right of its toggle in the same column and row offsets as
        // the toggles.
        g.drawText (getPlugInTargetDisplayName (plugInTargetAt (i)), juce::Rectangle<float> (x0 + 68 + offset.x, y0 + s + 148 + offset.y, 90, 20),
                    juce::Justification::left, true);
    }

    if (isStaff)
        g.drawText ("Dev URL", juce::Rectangle<float> (x0 + w - 105, y0 + 60, 90, 20), juce::Justification::left, true);
}

//==============================================================================
void SettingsPage::pathEditSetUrl()
{
    if (pathEdit.getText().isEmpty())
        pathEdit.setText (Config::developmentServer(), true);

    testUrl = pathEdit.getText();
}

void SettingsPage::showTypeInfo()
{
    Toast::showBoxWithButtons ("Plugin types", "You must choose at least one plugin type", "OK", "", this);
}

void SettingsPage::showInfo()
{
    // The info box is shown at most once for each panel.
    if (infoShown)
        return;

    Toast::showBoxWithButtons ("Info about plugins",
                               "When you change what plugin types you want, they remain where you installed them. "
                               "They can be removed manually.",
                               "OK", "", this, 330, 270);
    infoShown = true;
}

void SettingsPage::showTab (bool uninstall)
{
    // The uninstall list is a child only on the uninstall tab, where it covers the format toggles
    // and their names.
    if (uninstall)
        addAndMakeVisible (selectPluginsPopup);
    else
        removeChildComponent (&selectPluginsPopup);

    uninstallMode = uninstall;
    setTabLook (installTabButton, ! uninstall, blue);
    setTabLook (uninstallTabButton, uninstall, red);
    wipeButton.setVisible (uninstall);

    // Every visit of the tab asks for the installed products again, all ticked.
    if (uninstall)
    {
        // showProducts takes its row width from the list's bounds set by earlier resized calls;
        // resized then lays the panel out again.
        selectPluginsPopup.showProducts (delegate->getProducts());
        resized();
    }

    repaint();
}

bool SettingsPage::passesClosingChecks (const TypeManager& types)
{
    // With every format switched off, the panel refuses to close and asks for one.
    if (std::none_of (std::begin (types.active), std::end (types.active), [] (bool on) { return on; }))
    {
        showTypeInfo();
        return false;
    }

    // After any format change, the first close attempt only shows the info box, and the next
    // attempt passes because infoShown is now set.
    if (typesChanged && ! infoShown)
    {
        showInfo();
        return false;
    }

    return true;
}

void SettingsPage::logout (TypeManager* types)
{
    // closing blocks any second action once the panel has started to close.
    if (closing || ! passesClosingChecks (*types))
        return;

    // The format switches already stand in the controller's settings, which it saves.
    closeAfter ([this] { delegate->logoutPressed(); });
}

void SettingsPage::finish (TypeManager* types)
{
    if (closing || ! passesClosingChecks (*types))
        return;

    // Takes an address that was typed without pressing Return.
    pathEditSetUrl();
    closeAfter ([this] { delegate->settingsFinished (typesChanged, useTestUrl, testUrl); });
}

void SettingsPage::refresh()
{
    if (closing)
        return;

    globalLoggerLog ("refreshButton");
    closeAfter ([this] { delegate->refreshPressed(); });
}

void SettingsPage::wipe()
{
    if (closing)
        return;

    globalLoggerLog ("Do Wipe pressed");
    // The ticked products are read inside the call out, before the panel and its list are deleted.
    closeAfter ([this] { delegate->wipePressed (selectPluginsPopup.tickedProducts()); });
}

void SettingsPage::updateZel()
{
    if (closing)
        return;

    globalLoggerLog ("updateZELButton pressed");
    const auto token = delegate->getToken();
    globalLoggerLog ("getLatestInternalZELInfo");

    // Blocks the message thread, as a staff-only action may.
    const auto response = MarnetRequest::performSynchronous (juce::URL (MarnCloud::kAPI_BASE_PATH + "/zel/getLatestInternalZEL"),
                                                             MarnetRequest::Method::get, MarnetRequest::ContentType::json,
                                                             10000, token);

    // On any status other than 200 the panel stays open and nothing starts.
    if (response.statusCode != 200)
    {
        globalLoggerLog ("getLatestInternalZELInfo failed\n");
        return;
    }

    const auto url = response.json["url"].toString();
    const auto version = response.json["version"].toString();
    const auto build = response.json["build"].toString();

    globalLoggerLog ("getLatestInternalZELInfo");
    globalLoggerLog ("url = " + url);
    globalLoggerLog ("version = " + version);
    globalLoggerLog ("build = " + build);

    // With an empty url the panel stays open and nothing starts.
    if (url.isEmpty())
        return;

    if (globalResponseHandler == nullptr)
    {
        globalLoggerLog ("updateZel: no self-update in this process");
        return;
    }

    // A second start while an update runs is refused, and logged, inside updateZel.
    closeAfter ([url, version, build] { globalResponseHandler->updateZel (url, version, build); });
}

void SettingsPage::closeAfter (const std::function<void()>& lastCallOut)
{
    closing = true;
    // closing is set and the panel hidden before the call out, so a second click in the meantime
    // finds nothing to act on.
    setVisible (false);

    juce::Component::SafePointer<SettingsPage> self (this);
    lastCallOut();

    // The call out may have ended the parent, and the panel with it.
    if (self != nullptr)
        juce::MessageManager::callAsync ([self] { delete self.getComponent(); });
}

void SettingsPage::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Only a change of the parent's size needs a new layout; a move alone is ignored.
    if (wasResized)
        resized();
}

void SettingsPage::componentBeingDeleted (juce::Component&)
{
    // The panel is deleted together with its parent.
    delete this;
}
