/*
 * Lays out and paints the login page: two entry fields, three buttons, a message with a clickable
 * link, and, for staff addresses, a test-server toggle and URL field. The e-mail text decides
 * through updateDevPathVisibility whether the staff controls show, and that call also lays the
 * page out again. tryLogin checks both fields and marks any failing one through its editor's
 * look-and-feel. It passes the entries to onLogin only when both fields are valid. The link has no
 * component of its own: setupMessage rebuilds the text and measures linkHotZone, and the mouse
 * handlers test positions against that zone and set linkPressed around a press.
 */
#include "ui/LoginPage.h"

#include "app/Config.h"
#include "platform/Opener.h"
#include "ui/CustomFont.h"
#include "ui/EmbeddedImage.h"
#include "ui/MarnCAUI.h"

namespace
{
const juce::Colour darkSlate { 0xff31414c };
const juce::Colour lightBlueGrey { 0xffd2e1ea };
const juce::Colour errorRed { 0xffe01010 };
const juce::Colour linkColour { 0xff628278 };
const juce::Colour linkPressedColour { 0xffa0f0c0 };

// Both paint and areaOfRun use this one rectangle: paint draws the message in it, and the measured
// link is offset by its corner.
const juce::Rectangle<int> messageArea { 484, 285, 225, 160 };

// The link starts a line of its own, so it never breaks in two.
const juce::String messageLeadIn { "No Marnholt account yet? One account holds all your plug-ins, "
                                   "expansions and updates.\nJust " };
const juce::String messageLink { "create a free account" };

bool looksLikeEmail (const juce::String& text)
{
    return text.isNotEmpty() && text.contains ("@") && text.contains (".");
}

void setErrorMark (juce::TextEditor& editor, bool hasError)
{
    // Only an editor with this page's own look-and-feel carries the mark; under any other
    // look-and-feel the editor is only repainted.
    if (auto* look = dynamic_cast<LoginPage::TextEditorLookAndFeel*> (&editor.getLookAndFeel()))
        look->hasError = hasError;

    editor.repaint();
}

// The stock button look in the page's colours; the outline colour is the one the stock
// drawing uses for a button's edge. The buttons never take the keyboard focus.
void styleButton (juce::TextButton& button, const juce::String& text, juce::Colour fill, juce::Colour textColour)
{
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::ComboBox::outlineColourId, fill);
    button.setColour (juce::TextButton::textColourOffId, textColour);
    button.setButtonText (text);
    button.setWantsKeyboardFocus (false);
}

void dropKeyboardFocus()
{
    // Null when nothing has the focus, and then nothing happens.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

// The page area covered by the text run drawn in `colour`, from the same layout that draws
// the message. Text widths differ between systems, so the link's place is measured rather
// than fixed.
juce::Rectangle<int> areaOfRun (const juce::AttributedString& text, juce::Rectangle<int> area, juce::Colour colour)
{
    juce::TextLayout layout;
    // The layout uses the area's width, the same width that AttributedString::draw uses in paint,
    // so the lines break as they do on screen.
    layout.createLayout (text, (float) area.getWidth());

    juce::Rectangle<float> covered;

    for (const auto& line : layout)
    {
        for (const auto* run : line.runs)
        {
            // The link is found by its colour alone, so that colour must differ from the
            // lead-in's; a run with no glyphs adds no area.
            if (run->colour != colour || run->glyphs.isEmpty())
                continue;

            // A run's x bounds are relative to its line's origin, so the origin is added; the y
            // range comes from the whole line, so the zone takes the line's full height.
            const auto x = run->getRunBoundsX() + line.lineOrigin.x;
            const auto y = line.getLineBoundsY();
            const juce::Rectangle<float> runArea (x.getStart(), y.getStart(), x.getLength(), y.getLength());
            // The first matching run sets the area and each later one widens it. With no match the
            // area keeps zero width, and contains never hits.
            covered = covered.isEmpty() ? runArea : covered.getUnion (runArea);
        }
    }

    // A little room above and below the line makes the link easier to hit.
    return covered.translated ((float) area.getX(), (float) area.getY()).expanded (0.0f, 2.0f).getSmallestIntegerContainer();
}
}

//==============================================================================
LoginPage::CustomTextEditor::~CustomTextEditor() = default;

void LoginPage::CustomTextEditor::applyIndents()
{
    // Only editors prepared by setupEditor have indentOnFocus set, and each focus change gives
    // them the 6-pixel left indent again before the base handling runs.
    if (indentOnFocus)
        setIndents (6, 0);
}

void LoginPage::CustomTextEditor::focusGained (FocusChangeType cause)
{
    applyIndents();
    juce::TextEditor::focusGained (cause);

    // Runs after the base focus handling; the e-mail field uses it to clear both error marks.
    if (onFocusGained)
        onFocusGained();
}

void LoginPage::CustomTextEditor::focusLost (FocusChangeType cause)
{
    applyIndents();
    juce::TextEditor::focusLost (cause);
}

//==============================================================================
LoginPage::TextEditorLookAndFeel::~TextEditorLookAndFeel() = default;

void LoginPage::TextEditorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (lightBlueGrey);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
}

void LoginPage::TextEditorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // Without an error nothing is drawn, and the field shows only its filled background.
    if (! hasError)
        return;

    g.setColour (errorRed);
    // The 1-pixel inset keeps the 2-pixel stroke, which is centred on its path, inside the
    // editor's bounds.
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 4.0f, 2.0f);
}

//==============================================================================
LoginPage::LoginPage (const juce::String& email, bool useTestUrl, juce::String testUrl)
{
    setWantsKeyboardFocus (true);

    devPathEditor.setText (testUrl, true);
    // Added hidden: the call to updateDevPathVisibility at the end of the constructor shows it for
    // a staff address.
    addChildComponent (devPathEditor);
    devPathEditor.onReturnKey = [] { dropKeyboardFocus(); };

    for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId })
        useTestUrlToggle.setColour (id, darkSlate);
    addChildComponent (useTestUrlToggle);
    useTestUrlToggle.setToggleState (useTestUrl, juce::dontSendNotification);

    setupMessage();

    setupEditor (emailEditor, "");
    // Each field has its own look-and-feel object, so one field's error mark never shows on the
    // other.
    emailEditor.setLookAndFeel (&emailLookAndFeel);
    emailEditor.setExplicitFocusOrder (1);
    emailEditor.onReturnKey = [this] { passwordEditor.grabKeyboardFocus(); };
    emailEditor.onFocusGained = [this]
    {
        // Returning to the e-mail field starts a new attempt: both marks go.
        setErrorMark (emailEditor, false);
        setErrorMark (passwordEditor, false);
    };
    emailEditor.setText (email, true);
    emailEditor.onTextChange = [this] { updateDevPathVisibility(); };

    setupEditor (passwordEditor, "");
    passwordEditor.setLookAndFeel (&passwordLookAndFeel);
    passwordEditor.setPasswordCharacter ('*');
    passwordEditor.setExplicitFocusOrder (2);
    passwordEditor.onReturnKey = [this] { tryLogin(); };
    passwordEditor.onTextChange = [this] { loginButton.repaint(); };

    styleButton (loginButton, "Log in", darkSlate, lightBlueGrey);
    loginButton.onClick = [this] { tryLogin(); };
    addAndMakeVisible (loginButton);

    styleButton (forgotPasswordButton, "Forgot password", lightBlueGrey, darkSlate);
    // With the on colours set to match the off ones, the button looks the same in either toggle
    // state.
    forgotPasswordButton.setColour (juce::TextButton::buttonOnColourId, lightBlueGrey);
    forgotPasswordButton.setColour (juce::TextButton::textColourOnId, darkSlate);
    addAndMakeVisible (forgotPasswordButton);
    forgotPasswordButton.onClick = [this] { Opener::openUrl (webPage ("/forgot-password")); };

    styleButton (ssoButton, "Login with your Marnholt account", darkSlate, lightBlueGrey);
    ssoButton.onClick = [this] { Opener::openUrl (webPage ("/sso")); };
    addAndMakeVisible (ssoButton);

    updateDevPathVisibility();
}

LoginPage::~LoginPage()
{
    // The look-and-feels are members too and go before the editors: nothing may refer to
    // them by then.
    emailEditor.setLookAndFeel (nullptr);
    passwordEditor.setLookAndFeel (nullptr);
    forgotPasswordButton.setLookAndFeel (nullptr);
}

//==============================================================================
void LoginPage::setupEditor (CustomTextEditor& editor, const juce::String& placeholder)
{
    editor.setJustification (juce::Justification::centredLeft);
    editor.setMultiLine (false, true);
    editor.setTextToShowWhenEmpty (placeholder, juce::Colour (0xffc3c3c3));
    editor.indentOnFocus = true;
    editor.setIndents (6, 0);
    editor.setFont (MarnCAUI::Fonts::plain16());
    editor.setColour (juce::TextEditor::textColourId, MarnCAUI::Colours::darkGrey());
    addAndMakeVisible (editor);
}

void LoginPage::setupMessage()
{
    // Cleared first because this runs again on every press and release of the link, and would
    // otherwise append the text a second time.
    message.clear();
    message.setLineSpacing (2.0f);
    message.setJustification (juce::Justification::topLeft);

    const juce::Font font (15.0f);
    message.append (messageLeadIn, font, darkSlate);
    // The colour chosen here from linkPressed is the one searched for just below, so the zone
    // follows the pressed state.
    message.append (messageLink, font, linkPressed ? linkPressedColour : linkColour);

    linkHotZone = areaOfRun (message, messageArea, linkPressed ? linkPressedColour : linkColour);
}

//==============================================================================
void LoginPage::tryLogin()
{
    const auto email = emailEditor.getText();
    const auto emailIsValid = looksLikeEmail (email);

    // The e-mail mark is set without returning, so a short password gets its mark in the same
    // attempt.
    if (! emailIsValid)
        setErrorMark (emailEditor, true);

    const auto password = passwordEditor.getText();

    // A password under 4 characters ends the attempt here: "abc" is marked and never sent,
    // whatever the e-mail field holds.
    if (password.length() < 4)
    {
        setErrorMark (passwordEditor, true);
        return;
    }

    // With a bad address or no onLogin handler, the attempt ends after the marks are set.
    if (! emailIsValid || ! onLogin)
        return;

    // The URL is passed even when the toggle is off or hidden; the flag before it says whether to
    // use it.
    onLogin (email, password, useTestUrlToggle.getToggleState(), devPathEditor.getText());
}

void LoginPage::updateDevPathVisibility()
{
    const auto email = emailEditor.getText();
    // Both checks must pass, so Config::isStaffEmail only sees text that already looks like an
    // address.
    devPathVisible = looksLikeEmail (email) && Config::isStaffEmail (email);

    useTestUrlToggle.setVisible (devPathVisible);
    devPathEditor.setVisible (devPathVisible);

    // resized places the staff controls only while they are visible, so it runs right after the
    // flag changes.
    resized();
    repaint();
}

// The single sign-on and password-reset pages follow the test server while a staff user has
// it switched on.
juce::String LoginPage::webPage (const juce::String& path) const
{
    // devPathVisible is checked as well, so a toggle left on from an earlier staff address has no
    // effect once the address is no longer one.
    if (devPathVisible && useTestUrlToggle.getToggleState())
        return devPathEditor.getText() + path;

    return Config::webSiteBase() + path;
}

void LoginPage::didBecomeVisible()
{
    // The page takes the focus, not a field, so a Return pressed on the page reaches keyPressed
    // and moves to the e-mail field.
    grabKeyboardFocus();
}

//==============================================================================
void LoginPage::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (linkHotZone.contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                           : juce::MouseCursor::NormalCursor);
}

void LoginPage::mouseDown (const juce::MouseEvent& e)
{
    // A press only recolours the link; the page opens on release, in mouseUp.
    if (linkHotZone.contains (e.getPosition()))
    {
        linkPressed = true;
        setupMessage();
        repaint();
    }

    // A click on the empty page leaves the fields.
    dropKeyboardFocus();
}

void LoginPage::mouseUp (const juce::MouseEvent&)
{
    // A release after a press elsewhere does nothing. After a press on the link, a release
    // anywhere opens the sign-up page.
    if (! linkPressed)
        return;

    linkPressed = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setupMessage();
    repaint();

    Opener::openUrl (Config::shopSiteBase() + "/sign-up");
}

bool LoginPage::keyPressed (const juce::KeyPress& key)
{
    // Only Return is handled; every other key is left to the parents by returning false.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    emailEditor.grabKeyboardFocus();
    return true;
}

//==============================================================================
void LoginPage::paint (juce::Graphics& g)
{
    const auto wordMark = embeddedImage ("wordMarkDark_png");

    // A missing resource gives an invalid image and the word mark is left out. Otherwise it is
    // drawn at half its pixel size, so a 200 x 40 image fills 100 x 20 at (190, 191).
    if (wordMark.isValid())
        g.drawImage (wordMark, 190, 191, (int) (wordMark.getWidth() * 0.5), (int) (wordMark.getHeight() * 0.5),
                     0, 0, wordMark.getWidth(), wordMark.getHeight());

    g.setColour (darkSlate);
    g.setFont (juce::Font (18.5f));
    g.drawText ("Helper", 189, 213, 250, 30, juce::Justification::topLeft, true);

    message.draw (g, messageArea.toFloat());

    g.setFont (juce::Font (14.0f));
    g.drawText ("E-mail address", 193, 254, 250, 20, juce::Justification::left, true);
    g.drawText ("Password", 193, 310, 250, 20, juce::Justification::left, true);

    // The label sits just right of the URL field, which ends at x 522.
    if (devPathVisible)
        g.drawText ("Dev URL", 530, 477, 100, 20, juce::Justification::left, true);

    g.setColour (lightBlueGrey);
    // A 1-pixel rule at x 466, between the form and the message box that starts at x 484.
    g.fillRect (466, 271, 1, 90);

    g.setColour (juce::Colour (0xcf31414c));
    // withHeight works on a copy, so the shared font that getCustomFont returns keeps its height.
    g.setFont (getCustomFont (fontRegular).withHeight (11.0f));
    // Right-aligned in a 120-pixel box that ends 10 pixels from the right edge, 20 pixels up from
    // the bottom.
    g.drawText ("Helper v. " + Config::applicationVersion(), getWidth() - 130, getHeight() - 20, 120, 12,
                juce::Justification::right, true);
}

void LoginPage::resized()
{
    // The base class lays out first, and the spinner bounds set below replace whatever it gave.
    MarnPage::resized();

    emailEditor.setBounds (190, 272, 259, 32);
    passwordEditor.setBounds (190, 328, 259, 32);
    loginButton.setBounds (190, 375, 78, 33);
    forgotPasswordButton.setBounds (288, 379, 114, 25);
    ssoButton.setBounds (190, 423, 178, 33);

    // On this page the spinner sits over the "Log in" button while a login runs.
    spinner.setBounds (loginButton.getBounds().reduced (6));

    // While hidden, the staff controls keep their last bounds; updateDevPathVisibility sets their
    // visibility before calling this.
    if (devPathVisible)
    {
        useTestUrlToggle.setBounds (190, 474, 25, 25);
        devPathEditor.setBounds (225, 475, 297, 22);
    }
}
