/*
 * The controller behind the main window: it owns the settings file, the login and products pages
 * and the account, and it drives the path from start to a logged-in catalogue. initialize prepares
 * the folders and settings, points the API base, builds the pages, stores a handed-over token,
 * installs the helper tool and chooses the first page. A login goes through the terms prompt to
 * the account's login. A successful result stores the token, starts a catalogue fetch and starts a
 * poll for the logged-out state. The controller also starts the relaunch coordinator, both for a
 * self-update and for one more try at installing the helper tool.
 */
#include "app/MainComponent.h"

#include "app/AppUpdateCoordinatorProcess.h"
#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "app/LogRedaction.h"
#include "cloud/CatalogueMerge.h"
#include "cloud/MarnetRequest.h"
#include "cloud/ProductSettingsFile.h"
#include "install/Installer.h"
#include "install/ResponseHandler.h"
#include "install/helper/HelperBridge.h"
#include "platform/AppBundle.h"
#include "platform/NSLog.h"
#include "platform/UserFolders.h"
#include "ui/LoginPage.h"
#include "ui/ProductFiles.h"
#include "ui/ProductsPage.h"
#include "ui/SettingsPage.h"
#include "ui/Toast.h"

#include <cstdlib>

namespace
{
// Set for a process that was relaunched because the helper tool could not be installed, so
// that it does not relaunch again for the same reason.
constexpr const char* relaunchReasonVariable = "MARNHOLT_RELAUNCH_REASON";
// Set in the environment before the relaunch, so the new process inherits it and installHelperTool
// reads it back there.
constexpr const char* helperRelaunchReason = "helper-tool";
}

MainComponent::MainComponent() = default;

MainComponent::~MainComponent()
{
    // The coordinator's connection thread reads the settings: disconnect it first.
    coordinator = nullptr;

    // Nothing under way may report to this controller or its pages once they are gone.
    if (globalResponseHandler != nullptr && globalResponseHandler->owner == this)
        globalResponseHandler->detachOwner();

    // Installs still under way are stopped and waited for before the pages they may report to are
    // destroyed.
    Installer::stopAllAndWait (10000);

    pages[loginPageIndex] = nullptr;
    pages[productsPageIndex] = nullptr;
    // The settings go last, after everything that reads them.
    settings = nullptr;
}

juce::File MainComponent::settingsFile()
{
    // The settings live in <maker folder>/<application name>/<application name>.settings;
    // initialize creates both folders.
    return UserFolders::makerFolder().getChildFile (Config::applicationName())
                                     .getChildFile (Config::applicationName() + ".settings");
}

juce::PropertiesFile::Options MainComponent::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = Config::applicationName();
    options.filenameSuffix = ".settings";
    options.folderName = "Marnholt";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changes are written three seconds after the last one, unless saveIfNeeded writes them
    // sooner.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    return options;
}

LoginPage* MainComponent::getLoginPage() const
{
    return dynamic_cast<LoginPage*> (pages[loginPageIndex].get());
}

ProductsPage* MainComponent::getProductsPage() const
{
    return dynamic_cast<ProductsPage*> (pages[productsPageIndex].get());
}

//==============================================================================
bool MainComponent::initialize (juce::String token, juce::String version, juce::String build)
{
    globalLoggerLog ("MainComponent::initialize");

    auto makerFolder = UserFolders::makerFolder();

    // Both folders must exist before the properties file is opened in them.
    if (! makerFolder.isDirectory())
        makerFolder.createDirectory();

    if (auto appFolder = makerFolder.getChildFile (Config::applicationName()); ! appFolder.isDirectory())
        appFolder.createDirectory();

    settings = std::make_unique<juce::PropertiesFile> (settingsFile(), settingsOptions());
    globalLoggerLog ("pfile_ <" + settings->getFile().getFullPathName() + ">");

    // The format defaults are written back and saved at once, so the file holds every format key
    // from the first start.
    readFormatSettings();
    settings->saveIfNeeded();

    // The API base is set before any request is made, including the token check in
    // chooseFirstPage.
    setBasePath();
    initPages();

    // A token handed over by a relaunch replaces the stored one before chooseFirstPage reads it.
    if (token.isNotEmpty())
        settings->setValue ("token", token);

    printLine ("HelperBridge privHelperInstall!");
    bool helperInstalled = installHelperTool (version, build);

    // When a relaunch was started for the helper tool, no page is chosen here; the coordinator
    // ends this process once the new one confirms the token.
    if (helperInstalled)
        chooseFirstPage();

    setBounds (getX(), getY(), 820, 600);

    // Both are non-empty only when a relaunch hand-over carried them.
    if (version.isNotEmpty() && build.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "ZEL updated",
                                                "Version = " + version + " || " + "Build = " + build, "OK", this);

    return true;
}

void MainComponent::readFormatSettings()
{
    for (int i = 0; i < numPlugInFormats; ++i)
    {
        auto target = plugInTargetAt (i);
        // A format that is missing from the settings counts as active, and the value is written
        // back either way.
        bool on = settings->getBoolValue (TypeManager::activeKey (target), true);
        typeManager.active[i] = on;
        settings->setValue (TypeManager::activeKey (target), on);

        // Every format lives in its default folder, whatever the settings held.
        typeManager.paths[i] = typeManager.defaultPaths[i] = TypeManager::defaultPath (target);
        settings->setValue (TypeManager::pathKey (target), typeManager.paths[i]);
    }
}

bool MainComponent::installHelperTool (const juce::String& version, const juce::String& build)
{
    // Without a helper bridge, or when the install fails, the fallback below runs.
    if (theHelper != nullptr && theHelper->install (Config::wantedHelperVersion()))
        return true;

    // Set only in a process that this code relaunched, inherited from the parent's environment.
    bool relaunchedForThis = juce::SystemStats::getEnvironmentVariable (relaunchReasonVariable, {}) == helperRelaunchReason;

    if (! relaunchedForThis)
    {
        // One more try in a fresh process, as after a self-update.
        ::setenv (relaunchReasonVariable, helperRelaunchReason, 1);
        // Returning false keeps initialize from choosing a page in this process.
        startChildProcess (version, build);
        return false;
    }

    // The relaunched process failed the same way: carry on without the tool, and say so.
    globalLoggerLog ("the helper tool could not be installed after a relaunch");
    juce::Component::SafePointer<MainComponent> safeThis (this);

    // Posted, so the box opens once the window is up; the safe pointer drops it if the controller
    // is gone by then.
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            Toast::showBoxWithButtons ("Helper tool",
                                       "The helper tool could not be installed. Products cannot be installed or removed until it is.",
                                       "OK", "", safeThis.getComponent());
    });

    // True, so the pages are shown even though installs will fail.
    return true;
}

void MainComponent::chooseFirstPage()
{
    account.token = settings->getValue ("token", {});

    if (account.token.isEmpty())
    {
        gotoPage (loginPageIndex);
        return;
    }

    // A blocking GET of the resources address, bounded by tokenCheckTimeoutMs, tells whether the
    // stored token still works.
    auto response = MarnetRequest::performSynchronous (account.getResourcesUrl(), MarnetRequest::Method::get,
                                                       MarnetRequest::ContentType::bare, tokenCheckTimeoutMs, account.token);

    // Any status other than 200 sends the user to the login page.
    if (response.statusCode != 200)
    {
        gotoPage (loginPageIndex);
        return;
    }

    getLoginPage()->passwordEditor.clear();
    gotoPage (productsPageIndex);
    // true is passed on as moveSettings to the catalogue merge.
    getProducts (true);
    // Polls the logged-out flag every loggedOutPollMs.
    startTimer (loggedOutPollMs);
}

void MainComponent::setBasePath()
{
    bool useTestUrl = settings->getBoolValue ("useTestUrl", false);
    auto testUrl = settings->getValue ("testUrl", Config::developmentServer());

    // With the test server on and testUrl "X", the base becomes "X/api"; otherwise it is the
    // production base, which already ends in "/api".
    MarnCloud::kAPI_BASE_PATH = useTestUrl ? testUrl + "/api" : Config::productionApiBase();
}

void MainComponent::initPages()
{
    auto email = settings->getValue ("email", {});
    auto useTestUrl = settings->getBoolValue ("useTestUrl", false);
    auto testUrl = settings->getValue ("testUrl", Config::developmentServer());

    auto login = std::make_unique<LoginPage> (email, useTestUrl, testUrl);

    // Only the password's length is logged, never its text.
    login->onLogin = [this] (const juce::String& typedEmail, juce::String password, bool typedUseTestUrl, juce::String typedTestUrl)
    {
        globalLoggerLog ("extralog, email = <" + typedEmail + ">");
        globalLoggerLog ("extralog, password length = " + juce::String (password.length()));

        // Test-server choices are saved only for a staff address; others log in with whatever the
        // settings already held.
        if (Config::isStaffEmail (typedEmail))
        {
            settings->setValue ("testUrl", typedTestUrl);
            settings->setValue ("useTestUrl", typedUseTestUrl);
            settings->saveIfNeeded();
        }

        // setBasePath reads the settings, so a staff choice saved above applies to this login.
        setBasePath();
        // The password is captured by value and reaches the account only after the terms are
        // accepted.
        showTermsThen ([this, typedEmail, password] { loginAndComparePreviousEmail (typedEmail, password, {}); });
    };

    pages[loginPageIndex] = std::move (login);

    auto products = std::make_unique<ProductsPage> (this);
    products->header.onGearClicked = [this] (juce::Component*) { openSettingsPanel(); };
    pages[productsPageIndex] = std::move (products);
}

void MainComponent::openSettingsPanel()
{
    SettingsPage::openFromSettings (this, this, &typeManager, *settings);
}

void MainComponent::gotoPage (int index)
{
    jassert (index == loginPageIndex || index == productsPageIndex);

    // The login page's header is hidden on every switch, whichever page is shown.
    pages[loginPageIndex]->header.setVisible (false);

    auto* other = pages[index == loginPageIndex ? productsPageIndex : loginPageIndex].get();

    // Only one page is a child at a time: the other one is detached first.
    if (other->getParentComponent() == this)
        removeChildComponent (other);

    auto* page = pages[index].get();

    // A page that is already attached is left as it is; willBecomeVisible runs only when the page
    // is attached anew.
    if (page->getParentComponent() == nullptr)
    {
        page->setVisible (true);
        addChildComponent (page, -1);
        page->willBecomeVisible();
    }
}

void MainComponent::logout()
{
    account.token = {};
    // Cleared in memory and in the settings, so chooseFirstPage finds no token on the next start.
    settings->setValue ("token", juce::String());

    // A crash must not leave the logged-out token on disk.
    settings->saveIfNeeded();

    gotoPage (loginPageIndex);
}

void MainComponent::timerCallback()
{
    // globalLoggedOutFlag is only read here; onLoginResult clears it and restarts this poll.
    if (globalLoggedOutFlag)
    {
        stopTimer();
        gotoPage (loginPageIndex);
    }
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff1f3f5));
}

void MainComponent::resized()
{
    // Each page fills the controller whether it is attached or not, so a page switch needs no
    // layout.
    for (auto& page : pages)
        if (page != nullptr)
            page->setBounds (getLocalBounds());
}

//==============================================================================
juce::String MainComponent::getJWTToken() const { return account.token; }

juce::String MainComponent::getEmail() const
{
    // Empty before initialize has created the settings.
    return settings != nullptr ? settings->getValue ("email", {}) : juce::String();
}

TypeManager MainComponent::getTypeManager() const { return typeManager; }

void MainComponent::setLocalBuild (juce::String title, juce::String key, juce::String build)
{
    globalLoggerLog ("MainComp setLocalBuild..." + title + " : " + build);
    globalLoggerLog ("MarnProduct setLocalBuild... " + title + " : " + build);

    // The names are checked before any file is opened with them.
    if (! ProductSettingsFile::namesAreSafe (title, key, "setLocalBuild"))
        return;

    using Location = ProductSettingsFile::Location;

    // An empty build writes nothing.
    if (build.isEmpty())
        return;

    // The flat file is only handed to debugprintPropertiesFile; the build is written to the two
    // locations below.
    if (auto flat = ProductSettingsFile::open (Location::flat, title, key, true))
        MarnCloud::Product::debugprintPropertiesFile (flat.get());

    for (auto location : { Location::perTitle, Location::garageBand })
    {
        auto file = ProductSettingsFile::open (location, title, key, false);
        file->setValue ("build", build);
        file->save();
    }
}

void MainComponent::refresh()
{
    globalLoggerLog ("refresh pressed");
    getProducts (false);
}

void MainComponent::debugContinueChildProcess (juce::String token)
{
    // Resends a token to a running worker; without a coordinator nothing happens.
    if (coordinator != nullptr)
        coordinator->sendTokenToWorker (token);
}

void MainComponent::startChildProcess (juce::String version, juce::String build)
{
    auto executable = AppBundle::executable();
    globalLoggerLog ("startChildProcesses");
    globalLoggerLog ("Trying to start: " + executable.getFullPathName());

    // Only one coordinator per controller: once it has been made, even after a failed launch,
    // later calls do nothing.
    if (coordinator != nullptr)
        return;

    // The coordinator hands the worker the stored token and stops this process's message loop once
    // the worker confirms it.
    coordinator = std::make_unique<AppUpdateCoordinatorProcess> (this, version, build);

    if (coordinator->launch (executable))
        globalLoggerLog ("Child process started : " + executable.getFullPathName());
}

//==============================================================================
void MainComponent::logoutPressed()
{
    globalLoggerLog ("logoutPressed");
    // The format settings are stored and saved before the token is cleared.
    typeManager.save (settings.get());
    settings->saveIfNeeded();
    logout();
}

juce::String MainComponent::getToken() { return getJWTToken(); }

void MainComponent::wipePressed (std::vector<Product> products)
{
    globalLoggerLog ("wipePressed");
    typeManager.save (settings.get());
    settings->saveIfNeeded();

    for (const auto& product : products)
    {
        // A product with a parent title is an expansion and is removed through unInstallExtension
        // under that parent title.
        const auto expansion = product.parentTitle.isNotEmpty();

        // Products with nothing installed are skipped.
        if (! ProductFiles::anyInstalled (product, expansion))
            continue;

        globalLoggerLog ("will wipe: " + product.title);

        if (expansion)
            Installer::unInstallExtension (product.parentTitle, product.contents);
        else
            Installer::unInstall (ProductFiles::fileNameOf (product.title), getTypeManager());
    }

    // The catalogue is reloaded afterwards, so the cells show what is left.
    getProducts (false);
}

void MainComponent::refreshPressed() { refresh(); }

std::vector<Product> MainComponent::getProducts()
{
    globalLoggerLog ("getProducts");
    return getProductsPage()->getInstalledProducts();
}

void MainComponent::settingsFinished (bool reload, bool useTestUrl, juce::String testUrl)
{
    globalLoggerLog ("settingsFinished");
    // Saved, then applied to the API base and mirrored on the login page, so both pages show the
    // same test-server choice.
    settings->setValue ("testUrl", testUrl);
    settings->setValue ("useTestUrl", useTestUrl);
    typeManager.save (settings.get());
    settings->saveIfNeeded();
    setBasePath();

    auto* login = getLoginPage();
    login->devPathEditor.setText (testUrl, juce::sendNotification);
    login->useTestUrlToggle.setToggleState (useTestUrl, juce::dontSendNotification);
    login->updateDevPathVisibility();

    if (reload)
        getProducts (false);
}

//==============================================================================
void MainComponent::openWithEmailAndCode (juce::String email, juce::String code)
{
    auto previous = settings->getValue ("email", {});

    // An address that differs from the stored one drops the stored token, so the old account's
    // token is not kept for the new one.
    if (previous.isNotEmpty() && previous != email)
    {
        account.token = {};
        settings->setValue ("token", juce::String());
    }

    globalLoggerLog ("openWithEmailAndCode, email = <" + email + ">");
    // The code is logged only as its length.
    globalLoggerLog ("openWithEmailAndCode, code = <" + LogRedaction::mask (code) + ">");

    showTermsThen ([this, email, code] { loginAndComparePreviousEmail (email, {}, code); });
}

void MainComponent::showTermsThen (std::function<void()> login)
{
    // Once the terms have been accepted (compared ignoring case), the prompt is skipped from then
    // on.
    if (settings->getValue ("acceptedTerms", {}).equalsIgnoreCase ("yes"))
    {
        login();
        return;
    }

    auto* box = Toast::showTermsAndPrivacy (this);
    auto done = box->button2->getBounds();
    box->button2->setBounds (done.getX() - 15, done.getY(), 58, done.getHeight());

    juce::Component::SafePointer<MainComponent> safeThis (this);

    // The safe pointer drops a result that arrives after the controller is gone.
    box->onResult = [safeThis, login] (int result)
    {
        if (safeThis == nullptr)
            return;

        // A result of 1 accepts; any other result declines, and the login never runs.
        if (result == 1)
        {
            // The acceptance is written with the next delayed save of the settings.
            safeThis->settings->setValue ("acceptedTerms", "yes");
            globalLoggerLog ("Accepted terms: yes");
            login();
        }
        else
        {
            globalLoggerLog ("Accepted terms: no");
        }
    };
}

void MainComponent::loginAndComparePreviousEmail (const juce::String& email, juce::String password, juce::String code)
{
    // The stored address is read now, before a successful login overwrites it, and is passed on as
    // previousEmail.
    accountLogin (email, password, code, settings->getValue ("email", {}));
}

void MainComponent::accountLogin (const juce::String& email, juce::String password, juce::String code, juce::String previousEmail)
{
    // The account belongs to this controller and delivers nothing once it is gone.
    account.login (email, password, code, [this, previousEmail] (MarnCloud::Error error, juce::String token, juce::String loggedInEmail)
    {
        onLoginResult (error, token, loggedInEmail, previousEmail);
    });
}

void MainComponent::onLoginResult (MarnCloud::Error error, juce::String token, juce::String email, juce::String previousEmail)
{
    auto value = static_cast<int> (error);
    globalLoggerLog ("extralog, login callback err = " + juce::String (value));

    // A failed connection gets an alert; every other failure gets a box with the numeric error.
    if (error == MarnCloud::Error::connectionFailed)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error!", "Could not connect to server.");
        globalLoggerLog ("Login failed");
        return;
    }

    if (error != MarnCloud::Error::success)
    {
        Toast::showBoxWithButtons ("Error! (" + juce::String (value) + ")", "Invalid credentials", "OK", "", this);
        return;
    }

    globalLoggerLog ("login, previous email = <" + previousEmail + ">");
    globalLoggerLog ("login, new email = <" + email + ">");

    // The token and the address are saved at once rather than after the save delay.
    settings->setValue ("token", token);
    settings->setValue ("email", email);
    settings->saveIfNeeded();

    getLoginPage()->passwordEditor.clear();
    gotoPage (productsPageIndex);
    getProducts (true);
    // The flag is cleared, so the poll does not send the user straight back to the login page.
    globalLoggedOutFlag = false;

    // The timer may still be running from chooseFirstPage; in that case it is not restarted.
    if (! isTimerRunning())
        startTimer (loggedOutPollMs);
}

//==============================================================================
void MainComponent::getProducts (bool moveSettings)
{
    // A call made while a fetch is under way is dropped, not queued; busy is cleared only when the
    // fetch delivers.
    if (busy)
        return;

    busy = true;

    auto* page = getProductsPage();
    // The page is emptied and shows the spinner until the records arrive.
    page->removeAllCells();
    page->reload();
    page->products.clear();
    page->setSpinnerVisible (true);

    account.fetchProducts ([this, moveSettings] (std::vector<MarnCloud::Product> records)
    {
        auto* productsPage = getProductsPage();
        // The records are merged with the format settings into the page's products, and the cells
        // are then built from them.
        productsPage->products = CatalogueMerge::merge (std::move (records), typeManager, moveSettings);
        productsPage->newCellsWithProducts();
        productsPage->reload();
        productsPage->setSpinnerVisible (false);
        busy = false;
    });
}

//==============================================================================
void MainComponent::showWillUpdateZelMessage()
{
    // Posted to the message thread; the toast shows only if the controller still exists by then.
    juce::MessageManager::callAsync ([safeThis = selfPointer]
    {
        if (safeThis != nullptr)
            Toast::showToast ("Helper Update", "Installing new version, will restart soon", safeThis.getComponent());
    });
}

void MainComponent::showWillUpdateZelErrorMessage (juce::String message)
{
    // As above, with the given message.
    juce::MessageManager::callAsync ([safeThis = selfPointer, message]
    {
        if (safeThis != nullptr)
            Toast::showToast ("Helper Update error", message, safeThis.getComponent());
    });
}
