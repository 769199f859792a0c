// Renders the application's pages and boxes, as the controller lays them out, into PNG
// files of the folder given on the command line.

#include "Sandbox.h"
#include "SnapshotSupport.h"

#include "app/SettingsPageDelegate.h"
#include "ui/LoginPage.h"
#include "ui/SettingsPage.h"
#include "ui/Toast.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
bool loginPages (const juce::File& folder)
{
    Backdrop backdrop (820, 600);
    juce::String email ("someone@example.com");
    LoginPage page (email, false, "https://dev.example");
    page.header.setVisible (false);  // the controller hides the login page's header
    addPage (backdrop, page);

    auto ok = save (backdrop, folder, "login");

    // A staff address with the test server on, a short password and the link pressed.
    page.emailEditor.setText ("someone@" + juce::String ("MARNHOLT.example"), true);
    page.updateDevPathVisibility();
    page.useTestUrlToggle.setToggleState (true, juce::dontSendNotification);
    page.emailEditor.setText ("bad-address", false);
    page.passwordEditor.setText ("abc", false);
    page.tryLogin();
    page.linkPressed = true;
    page.setupMessage();
    page.setSpinnerVisible (true);

    return save (backdrop, folder, "login-staff-errors") && ok;
}

bool pageFrame (const juce::File& folder)
{
    Backdrop backdrop (820, 450);
    MarnPage page;
    addPage (backdrop, page);
    page.setSpinnerVisible (true);
    return save (backdrop, folder, "page-frame");
}

// A notice over a page; the toast goes with the page.
bool notice (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    Backdrop backdrop (820, 450);
    MarnPage page;
    addPage (backdrop, page);
    Toast::showToast ("Drovel", text, &page);
    return save (backdrop, folder, name);
}

bool boxes (const juce::File& folder)
{
    auto ok = true;

    {
        Backdrop backdrop (820, 450);
        Toast::showBoxWithButtons ("Drovel", "Uninstall?", "YES", "NO", &backdrop);
        ok = save (backdrop, folder, "box-two-buttons") && ok;
    }

    {
        Backdrop backdrop (820, 450);
        Toast::showBoxWithButtons ("Drovel", "Install error: the download failed", "OK", "", &backdrop);
        ok = save (backdrop, folder, "box-one-button") && ok;
    }

    {
        Backdrop backdrop (820, 600);
        auto* terms = Toast::showTermsAndPrivacy (&backdrop);

        // As the controller shows it.
        auto done = terms->button2->getBounds();
        terms->button2->setBounds (done.getX() - 15, done.getY(), 58, done.getHeight());
        ok = save (backdrop, folder, "terms") && ok;
    }

    return ok;
}

// Answers the settings panel with a list of installed products and ignores the rest.
struct SampleController : public SettingsPageDelegate
{
    void logoutPressed() override {}
    juce::String getToken() override { return {}; }
    void wipePressed (std::vector<Product>) override {}
    void refreshPressed() override {}
    void settingsFinished (bool, bool, juce::String) override {}

    std::vector<Product> getProducts() override
    {
        std::vector<Product> installed;

        // More than the list shows at once, so that it scrolls.
        for (int i = 0; i < 16; ++i)
        {
            Product p;
            p.title = i == 1 ? "Church Pipes" : "Sample Product " + juce::String (i + 1);
            p.category = i == 1 ? "extension" : "instrument";
            p.parentTitle = i == 1 ? "Sample Product 1" : "";
            installed.push_back (p);
        }

        return installed;
    }
};

// The panel over a page, as the gear opens it: customer and staff, on either tab.
bool settingsPanels (const juce::File& folder)
{
    auto ok = true;

    for (auto staff : { false, true })
    {
        for (auto uninstall : { false, true })
        {
            Backdrop backdrop (1000, 700);
            MarnPage page;
            addPage (backdrop, page);

            SampleController controller;
            auto types = TypeManager::withDefaults();
            types.active[0] = false;

            auto* panel = new SettingsPage (&backdrop, &controller, &types, staff, staff, "https://dev.example");

            if (uninstall)
                panel->uninstallTabButton.triggerClick();

            // The tab's click is posted.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            const auto name = juce::String ("settings-") + (staff ? "staff" : "customer") + (uninstall ? "-uninstall" : "-install");
            ok = save (backdrop, folder, name) && ok;

            // The box "Done" shows after a format change, over the customer's panel.
            if (! staff && ! uninstall)
            {
                panel->showInfo();
                ok = save (backdrop, folder, "settings-info") && ok;
            }
        }
    }

    return ok;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: marnholt_snapshot <output folder>" << std::endl;
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    folder.createDirectory();

    // Whatever the pages read or write (log, settings, installed files) stays in a sandbox.
    const Sandbox sandbox ("marnholt-snapshot");
    bool ok = false;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        ok = loginPages (folder) && pageFrame (folder)
          && notice (folder, "toast", "Installation complete!")
          && notice (folder, "toast-long", "The download of this product stopped; please try once more later.")
          && boxes (folder)
          && settingsPanels (folder)
          && productsPages (folder);
    }

    return ok ? 0 : 1;
}
