#pragma once

#include "app/CellDelegate.h"
#include "app/SettingsPageDelegate.h"
#include "cloud/Account.h"
#include "cloud/MarnCloudProduct.h"
#include "cloud/Product.h"
#include "install/TypeManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class LoginPage;
class MarnPage;
class ProductsPage;

// The application's controller and the only content component of the main window. It owns
// the settings file, the two pages (login page and products page) and the relaunch
// coordinator, holds the plug-in formats and the cloud account, and carries out what the
// pages ask of it. Message thread only.
class MainComponent : public juce::Component,
                      public CellDelegate,
                      private juce::Timer,
                      public SettingsPageDelegate
{
public:
    class AppUpdateCoordinatorProcess;

    static constexpr int loginPageIndex = 0;
    static constexpr int productsPageIndex = 1;
    static constexpr int loggedOutPollMs = 2000;
    static constexpr int tokenCheckTimeoutMs = 10000;

    MainComponent();
    ~MainComponent() override;

    // The start-up sequence; the main window runs it once, right after construction. token,
    // version and build are what a relaunch hands over (all empty on a normal start).
    bool initialize (juce::String token, juce::String version, juce::String build);

    // The cloud API base from the settings: the test server while it is switched on.
    void setBasePath();

    // Shows the login page (0) or the products page (1) in place of the other.
    void gotoPage (int index);

    // Forgets the login and shows the login page.
    void logout();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // What the products page and its cells ask.
    juce::String getJWTToken() const override;
    juce::String getEmail() const override;
    TypeManager getTypeManager() const override;
    void setLocalBuild (juce::String title, juce::String key, juce::String build) override;
    void refresh() override;
    void startChildProcess (juce::String version, juce::String build) override;
    void debugContinueChildProcess (juce::String token) override;

    // What the settings panel asks.
    void logoutPressed() override;
    juce::String getToken() override;
    void wipePressed (std::vector<Product> products) override;
    void refreshPressed() override;
    std::vector<Product> getProducts() override;
    void settingsFinished (bool reload, bool useTestUrl, juce::String testUrl) override;

    // Login with a one-time code handed over through the URL scheme.
    void openWithEmailAndCode (juce::String email, juce::String code);
    void loginAndComparePreviousEmail (const juce::String& email, juce::String password, juce::String code);
    void accountLogin (const juce::String& email, juce::String password, juce::String code, juce::String previousEmail);

    // The catalogue load: empties the products page, fetches the account's products and fills
    // the page with them merged with what is installed. Ignored while a load runs.
    void getProducts (bool moveSettings);

    // The self-update's notices; callable from any thread.
    void showWillUpdateZelMessage();
    void showWillUpdateZelErrorMessage (juce::String message);

    LoginPage* getLoginPage() const;
    ProductsPage* getProductsPage() const;

    TypeManager typeManager;
    MarnCloud::Account account;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::array<std::unique_ptr<MarnPage>, 2> pages;
    bool busy = false;
    std::unique_ptr<AppUpdateCoordinatorProcess> coordinator;

    // The settings file: ~/Library/Application Support/Marnholt/Marnholt Helper/Marnholt Helper.settings
    static juce::File settingsFile();
    static juce::PropertiesFile::Options settingsOptions();

private:
    void initPages();
    void openSettingsPanel();
    void readFormatSettings();
    bool installHelperTool (const juce::String& version, const juce::String& build);
    void chooseFirstPage();
    void showTermsThen (std::function<void()> login);
    void onLoginResult (MarnCloud::Error error, juce::String token, juce::String email, juce::String previousEmail);
    void timerCallback() override;

    // Made on the message thread, so that other threads can hand it to posted calls.
    juce::Component::SafePointer<MainComponent> selfPointer { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
