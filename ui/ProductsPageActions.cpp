// The products page's install road: the install and uninstall actions, the install queue with
// the handlers that feed a cell's progress and result, and a cell's manual download.

#include "ui/ProductsPage.h"

#include "app/DelayedCall.h"
#include "app/Config.h"
#include "app/GlobalLogger.h"
#include "cloud/MarnetRequest.h"
#include "install/Installer.h"
#include "install/helper/HelperBridge.h"
#include "platform/Opener.h"
#include "platform/UserFolders.h"
#include "ui/ProductFiles.h"
#include "ui/ProductsPageCell.h"
#include "ui/Toast.h"

#include <cstdio>

namespace
{
constexpr int expansionKind = 2;

juce::String jsonString (const juce::String& value)
{
    return juce::JSON::toString (juce::var (value));
}

// Asks the cloud's `endpoint` where the resource called `name` downloads from, blocking for up
// to ten seconds; empty when the answer is not a download address.
juce::String requestDownloadUrl (const juce::String& endpoint, const juce::String& name, const juce::String& body,
                                 const juce::String& token)
{
    globalLoggerLog (endpoint + " " + name);
    globalLoggerLog ("     " + endpoint + " json: " + body);

    auto request = juce::URL (MarnCloud::kAPI_BASE_PATH + "/zel/" + endpoint).withPOSTData (body);
    auto response = MarnetRequest::performSynchronous (request, MarnetRequest::Method::post, MarnetRequest::ContentType::json,
                                                       10000, token);
    auto url = response.statusCode == 200 ? response.json["url"].toString() : juce::String();
    globalLoggerLog (endpoint + " url = " + url);
    return url;
}
}

//==============================================================================
juce::String ProductsPage::pluginResourceRequestBody (const juce::String& name, const juce::String& platform,
                                                      const juce::String& version, const juce::String& build)
{
    juce::StringArray members { "\"name\": " + jsonString (name),
                                "\"platform\": " + jsonString (platform),
                                "\"version\": " + jsonString (version) };

    // The build goes bare, as a number; a build that is not one is sent as text instead, so
    // that it can never break the body.
    if (build.isNotEmpty())
        members.add ("\"build\": " + (build.containsOnly ("0123456789") ? build : jsonString (build)));

    return "{\n" + members.joinIntoString (",\n") + "\n}";
}

juce::String ProductsPage::requestNameOf (const Product& product, bool expansion)
{
    if (expansion)
        return product.name;

    if (product.key == "Drovel")
        return "dr0vel";

    if (product.key == "Orvak" || product.key == "Orvak2")
        return "orvak";

    return product.key;
}

//==============================================================================
void ProductsPage::installButtonPressed()
{
    unSelectAllAllButtons();

    std::vector<Cell*> plugins;
    std::vector<juce::Component::SafePointer<Cell>> expansions;

    // The expansions of the selected plug-ins that are not fully installed yet are offered too.
    for (auto* plugin : cells)
    {
        if (! plugin->selected || plugin->delegate == nullptr || plugin->installing || plugin->kind == expansionKind)
            continue;

        for (auto* expansion : cells)
        {
            if (expansion->selected || expansion->installing || expansion->kind != expansionKind
                || expansion->product.parentName != plugin->product.name || expansion->checkExtensionAllfilesInstalled())
                continue;

            std::printf ("wanna install expansion %s\n", expansion->product.title.toRawUTF8());
            expansions.push_back (expansion);

            if (std::find (plugins.begin(), plugins.end(), plugin) == plugins.end())
                plugins.push_back (plugin);
        }
    }

    std::fflush (stdout);

    if (plugins.empty())
    {
        installAllSelectedCells();
        return;
    }

    auto title = "Also install " + (expansions.size() == 1 ? juce::String ("expansion for ")
                                                            : juce::String ((int) expansions.size()) + " expansions for ")
               + (plugins.size() == 1 ? "this plugin?" : "these plugins?");

    auto message = plugins[0]->product.title + "\n";

    if (plugins.size() >= 2)
        message << plugins[1]->product.title << "\n";

    if (plugins.size() >= 3)
        message << "etc.";

    auto* box = Toast::showBoxWithButtons (title, message, "YES", "NO", this);
    juce::Component::SafePointer<ProductsPage> safePage (this);

    box->onResult = [safePage, expansions] (int result)
    {
        if (safePage == nullptr)
            return;

        if (result == 1)
        {
            for (auto& expansion : expansions)
            {
                if (expansion != nullptr)
                {
                    expansion->selected = true;
                    expansion->repaint();
                }
            }
        }

        safePage->installAllSelectedCells();
    };
}

void ProductsPage::installAllSelectedCells()
{
    // The list is read again after each cell: a request blocks, but changes no cell.
    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells[i];

        if (cell->selected && cell->delegate != nullptr && ! cell->installing)
            startInstall (*cell);
    }
}

bool ProductsPage::startInstall (Cell& cell)
{
    cell.selected = false;
    cell.installing = true;
    cell.section = sectionInstalling;
    cell.repaint();
    cell.stopButton.setVisible (true);

    const auto& product = cell.product;
    const bool expansion = cell.kind == expansionKind;
    auto name = requestNameOf (product, expansion);
    auto body = pluginResourceRequestBody (name, expansion ? "macOS/Windows" : "macOS",
                                           product.latestVersion.toString(), product.build);
    auto url = requestDownloadUrl ("getPluginResourceURL", name, body, cell.delegate->getJWTToken());

    if (url.isEmpty())
    {
        cell.installing = false;
        cell.stopButton.setVisible (false);
        pp_updateButtons();
        tableView.layout();
        tableView.repaint();
        Toast::showBoxWithButtons (name, "Something went wrong when trying to download product", "OK", "", this);
        return false;
    }

    pp_updateButtons();
    tableView.layout();
    tableView.repaint();

    ++installingLabel.count;
    installingLabel.update();

    if (! installingLabel.isTimerRunning())
    {
        installingLabel.startTimer (333);
        installingLabel.setVisible (true);
    }

    cell.progress = 0.0f;
    cell.installOk = true;
    cell.startTimer (100);

    // The download thread reports through these; they reach the cell only on the message
    // thread and only while it exists (a catalogue load may delete it meanwhile).
    auto shownProgress = std::make_shared<std::atomic<float>> (0.0f);
    cell.installProgress = shownProgress;

    juce::Component::SafePointer<Cell> safeCell (&cell);
    juce::Component::SafePointer<ProductsPage> safePage (this);
    auto installer = Installer::create();

    installer->onProgress = [shownProgress] (double fraction)
    {
        globalLoggerLog ("updateProduct " + juce::String (fraction));
        *shownProgress = (float) juce::jlimit (0.0, 1.0, fraction);
    };

    installer->onDownloadAndInstallCompletion = [safeCell, safePage, product] (bool ok, bool stopped, juce::String message)
    {
        globalLoggerLog ("updateProduct onDownloadAndInstallCompletion result = " + juce::String (ok ? "1" : "0"));

        juce::MessageManager::callAsync ([safeCell, safePage, product, ok, stopped, message]
        {
            if (safeCell == nullptr)
            {
                // The list was loaded again meanwhile: the install is still recorded.
                if (safePage != nullptr && safePage->delegate != nullptr && ok && ! stopped)
                    safePage->delegate->setLocalBuild (product.title, product.key, product.build);

                return;
            }

            safeCell->installOk = ok;
            safeCell->installStopped = stopped;
            safeCell->installMessage = message;
            safeCell->installing = false;

            DelayedCall::after (Installer::settings().refreshDelayMs, [safeCell]
            {
                if (safeCell != nullptr)
                    safeCell->refreshInstalledVersions();
            });
        });
    };

    cell.installer = installer;
    installer->downloadToFile (juce::URL (url), product.contents, product.parentTitle, product.title,
                               delegate->getTypeManager(), product.filesize);
    return true;
}

void ProductsPage::Cell::refreshInstalledVersions()
{
    for (auto& binary : product.binaries)
    {
        auto path = binary.localFile.getFullPathName();
        globalLoggerLog ("old ver " + binary.localFile.getVersion());
        globalLoggerLog ("fullPath " + path);
        globalLoggerLog ("new ver " + binary.localFile.getVersion());

        auto plist = path + "/Contents/Info.plist";
        auto version = getVersionFromPlist (plist);
        globalLoggerLog ("versionFromPlist " + version);
        binary.installed = MarnCloud::Version (version.toRawUTF8());
    }

    metaView.binaries = product.binaries;

    if (kind == expansionKind)
        extensionInstalled = checkExtensionAllfilesInstalled();

    page->pp_updateButtons();
    page->tableView.layout();
    page->tableView.repaint();
    resized();
}

//==============================================================================
void ProductsPage::uninstallButtonPressed()
{
    unSelectAllAllButtons();

    std::vector<Cell*> chosen;

    for (auto* cell : cells)
        if (cell->selected)
            chosen.push_back (cell);

    // One countdown for all the boxes of this press: the answer that brings it to zero is the
    // last, whatever the order of the answers.
    auto remaining = std::make_shared<int> ((int) chosen.size());

    for (auto* cell : chosen)
    {
        auto* box = Toast::showBoxWithButtons (cell->product.title, "Uninstall?", "YES", "NO", this);
        juce::Component::SafePointer<Cell> safeCell (cell);

        box->onResult = [this, safeCell, remaining] (int result)
        {
            if (result == 1 && safeCell != nullptr)
                uninstallAnswered (*safeCell, remaining);
        };
    }
}

void ProductsPage::uninstallAnswered (Cell& cell, std::shared_ptr<int> remaining)
{
    cell.selected = false;
    cell.repaint();

    auto name = ProductFiles::fileNameOf (cell.product.title);

    if (cell.kind == expansionKind)
    {
        Installer::unInstallExtension (cell.product.parentTitle, cell.product.contents);
        cell.extensionInstalled = cell.checkExtensionAllfilesInstalled();
    }
    else
    {
        Installer::unInstall (name, delegate != nullptr ? delegate->getTypeManager() : TypeManager::withDefaults());
    }

    bool last = --*remaining == 0;
    juce::Component::SafePointer<Cell> safeCell (&cell);
    juce::Component::SafePointer<ProductsPage> safePage (this);

    // The helper tool's deletes are not awaited: look again a second later.
    DelayedCall::after (Installer::settings().refreshDelayMs, [safePage, safeCell, name, last]
    {
        if (safePage == nullptr)
            return;

        safePage->pp_updateButtons();
        safePage->tableView.layout();
        safePage->tableView.repaint();

        if (safeCell == nullptr)
            return;

        safeCell->resized();

        // A delete the helper tool refused leaves files behind: say so rather than claim success.
        if (ProductFiles::anyInstalled (safeCell->product, safeCell->kind == expansionKind))
            Toast::showBoxWithButtons (name, "Uninstall error: not every file could be removed", "OK", "", safePage.getComponent());
        else if (last)
            Toast::showToast (name, "Uninstalled", safePage.getComponent());

        safePage->pp_updateButtons();
    });
}

//==============================================================================
void ProductsPage::Cell::manualButtonClicked()
{
    const auto name = product.name;

    if (name.isEmpty())
        return;

    // In the store view the products are for sale: their web page tells more than a manual.
    // The classification never stores the store view's sections in the cell itself; the
    // meta view keeps the section under which the list last placed the card.
    if (metaView.section == sectionInstruments || metaView.section == sectionEffects)
    {
        Opener::openUrl (Config::webSiteBase() + "/products/" + name.toLowerCase());
        return;
    }

    if (delegate == nullptr)
        return;

    auto body = "{\n\"name\": " + jsonString (name) + "\n}";
    auto url = requestDownloadUrl ("getManualResourceURL", name, body, delegate->getJWTToken());

    if (url.isEmpty())
        return;

    // The manual's download belongs to itself: its thread keeps it until the end.
    auto fileName = product.title + " manual.pdf";
    auto manualDownload = Installer::create();

    manualDownload->onDownloadAndInstallCompletion = [fileName] (bool ok, bool, juce::String)
    {
        globalLoggerLog ("downloadManual result = " + juce::String (ok ? "1" : "0"));

        if (ok)
            Opener::openDocument (UserFolders::documents().getChildFile (fileName));
    };

    manualDownload->downloadManual (juce::URL (url), fileName);
}
