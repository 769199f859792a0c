#pragma once

#include "ui/MarnPage.h"

#include <functional>

// The page for logging in with e-mail address and password. It checks both entries locally,
// outlines a bad one in red and otherwise hands them to the controller through onLogin. It
// also opens the maker's single sign-on, password-reset and sign-up pages, and shows the
// test-server controls while a staff address is typed.
class LoginPage : public MarnPage
{
public:
    // A text editor that can restore its indents whenever it gains or loses the focus and
    // reports the focus gain.
    class CustomTextEditor : public juce::TextEditor
    {
    public:
        ~CustomTextEditor() override;

        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

        bool indentOnFocus = false;
        std::function<void()> onFocusGained;

    private:
        void applyIndents();
    };

    // The look of the login fields: a rounded light background, and a red outline while the
    // field is marked as bad. Each field has its own instance, so each mark is its own.
    class TextEditorLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ~TextEditorLookAndFeel() override;

        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

        bool hasError = false;
    };

    LoginPage (const juce::String& email, bool useTestUrl, juce::String testUrl);
    ~LoginPage() override;

    // Checks the fields and, when both are good, calls onLogin.
    void tryLogin();

    // Shows the test-server controls exactly while the e-mail field holds a staff address.
    void updateDevPathVisibility();

    void setupMessage();
    void setupEditor (CustomTextEditor& editor, const juce::String& placeholder);

    void didBecomeVisible() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::AttributedString message;
    bool linkPressed = false;
    CustomTextEditor emailEditor;
    CustomTextEditor passwordEditor;
    juce::TextButton loginButton;
    juce::TextButton forgotPasswordButton;
    juce::TextButton ssoButton;
    TextEditorLookAndFeel emailLookAndFeel;
    TextEditorLookAndFeel passwordLookAndFeel;
    bool devPathVisible = false;
    juce::TextEditor devPathEditor;
    juce::ToggleButton useTestUrlToggle;

    // Called with the fields exactly as typed; the controller reports the outcome itself.
    std::function<void (const juce::String& email, juce::String password, bool useTestUrl, juce::String testUrl)> onLogin;

    // Where the sign-up link of `message` lies on the page, taken from the laid-out text.
    juce::Rectangle<int> linkHotZone;

private:
    juce::String webPage (const juce::String& path) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginPage)
};
