/*
 * Builds and draws one product card and serves its clicks. The constructor sets the card's kind
 * from the product's category and its children from that kind. startImageLoader reuses images from
 * the page's cache, fetches the rest on a thread of its own limited by a shared turn counter, and
 * hands the results back through the message thread. During an install, a 100 ms timer copies the
 * download thread's progress into the card until the completion handler clears `installing`; then
 * the timer reports the outcome. paint picks the background, the status line and the colours from
 * `section`, `selected`, `installing` and the page's staff flag.
 */
#include "ui/ProductsPageCell.h"

#include "app/DelayedCall.h"
#include "app/GlobalLogger.h"
#include "cloud/HttpExchange.h"
#include "platform/SystemRoot.h"
#include "ui/CustomFont.h"
#include "ui/EmbeddedImage.h"
#include "ui/ProductFiles.h"
#include "ui/ReleaseNotesComponent.h"
#include "ui/Toast.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace
{
const juce::Colour textColour { 0xff142734 };
const juce::Colour titleColour { 0xff31414c };

// Every card starts a loader of its own, so a page of a thousand products would open a
// thousand connections at once: more than a server's listen queue holds, and a connection
// dropped there waits for the kernel's connect retries, up to two minutes. The loaders take
// turns instead, a few fetches at a time, as a web browser does with one host.
class FetchTurns
{
public:
    class Turn
    {
    public:
        explicit Turn (FetchTurns& turns) : owner (turns)
        {
            // Blocks the calling loader thread until fewer than maxRunning fetches hold a turn,
            // then takes one.
            std::unique_lock lock (owner.mutex);
            owner.freed.wait (lock, [this] { return owner.running < maxRunning; });
            ++owner.running;
        }

        ~Turn()
        {
            {
                // The count drops under the lock, but the notify comes after it is released, so
                // the woken waiter can take the mutex at once; one freed turn wakes one waiter.
                const std::lock_guard lock (owner.mutex);
                --owner.running;
            }
            owner.freed.notify_one();
        }

        Turn (const Turn&) = delete;
        Turn& operator= (const Turn&) = delete;

    private:
        FetchTurns& owner;
    };

private:
    // With 8 turns, a ninth loader waits in the Turn constructor until one of the eight ends its
    // exchange.
    static constexpr int maxRunning = 8;

    std::mutex mutex;
    std::condition_variable freed;
    int running = 0;
};

// Never destroyed: loaders still waiting for a turn may outlive the static objects at exit.
FetchTurns& imageFetchTurns()
{
    static auto* turns = new FetchTurns();
    return *turns;
}

// An image at address, decoded: nothing when no reply arrives; an invalid image when fewer
// than 5 bytes arrive or the data is no PNG, JPEG or GIF. The cards draw pictures at most
// 80 x 50 and icons 30 x 30, so a larger image is scaled down to twice that, which keeps a
// catalogue of many products small and still draws sharply on a high-density screen.
std::optional<juce::Image> fetchImage (const juce::String& address, int maxWidth, int maxHeight)
{
    // An empty address makes no request; callers pass an empty address for an image they already
    // have, and get no value back.
    if (address.isEmpty())
        return std::nullopt;

    // The turn is held only for the HTTP exchange. Decoding and scaling below run outside it, so
    // they never hold back another loader's connection.
    auto reply = [&address]
    {
        const FetchTurns::Turn turn (imageFetchTurns());
        return HttpExchange::perform (HttpExchange::requestFor (juce::URL (address), false, {}, 0));
    }();

    if (! reply.arrived)
        return std::nullopt;

    const auto& data = reply.body;

    if (data.getSize() < 5)
        return juce::Image();

    auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());

    // An undecodable image, or one already within the bounds, is returned unchanged.
    if (! image.isValid() || (image.getWidth() <= maxWidth && image.getHeight() <= maxHeight))
        return image;

    // The smaller of the two ratios keeps the aspect ratio. For example, 640 x 200 with bounds 160
    // x 100 gives min (0.25, 0.5) = 0.25, so 160 x 50. jmax keeps each side at least 1 pixel: 1000
    // x 2 would otherwise round its height to 0.
    const auto scale = juce::jmin ((double) maxWidth / image.getWidth(), (double) maxHeight / image.getHeight());
    return image.rescaled (juce::jmax (1, juce::roundToInt (image.getWidth() * scale)),
                           juce::jmax (1, juce::roundToInt (image.getHeight() * scale)),
                           juce::Graphics::highResamplingQuality);
}

juce::Colour backgroundOf (int section)
{
    // Only the four sections a cell is classified into get their own colour; sectionNone and the
    // store view's sections draw white.
    switch (section)
    {
        case sectionNotInstalled:    return juce::Colour (0xffced3d6);
        case sectionUpdateAvailable: return juce::Colour (0xfffcfbeb);
        case sectionInstalled:       return juce::Colour (0xffecf2ed);
        case sectionInstalling:      return juce::Colour (0xff437297);
        default:                     return juce::Colour (0xffffffff);
    }
}

void drawImageInto (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    // Stretches to the given area without keeping the aspect ratio; the picture's caller sizes its
    // area from the image's own ratio first.
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
}

//==============================================================================
ProductsPage::Cell::Cell (const Product& record, ProductsPage* owner)
    : page (owner),
      product (record)
{
    jassert (page != nullptr);

    // Any category other than these two leaves kind at its initial value; kind 2 (expansion)
    // decides most of the card's layout below.
    if (product.category == "effect")
        kind = 1;
    else if (product.category == "extension")
        kind = 2;

    if (kind == 2)
    {
        globalLoggerLog ("Expansion name " + product.title);
        // An expansion's installed state comes from the files on disk when the card is made, and
        // again only when checkExtensionAllfilesInstalled is called later.
        extensionInstalled = checkExtensionAllfilesInstalled();
    }

    // Only public non-expansion cards get the manual button as a child. It is added hidden;
    // resized shows it according to has_manual.
    if (kind != 2 && product.isPublic)
    {
        manualButton.onClick = [this] { manualButtonClicked(); };
        addChildComponent (manualButton);
    }

    stopButton.setFilledLook ("Stop", juce::Colour (0xffd7e0e5), juce::Colour (0xff1c2a34));
    // The click only raises the installer's stop flag. The card stays installing until the
    // completion handler clears `installing` and timerCallback sees it.
    stopButton.onClick = [this]
    {
        if (installer != nullptr)
            installer->stop = true;
    };
    addChildComponent (stopButton);

    // Expansions get no meta view; inMetaZone and resized skip them as well.
    if (kind != 2)
    {
        metaView.binaries = product.binaries;
        addChildComponent (metaView);
    }

    setMouseClickGrabsKeyboardFocus (false);
    // The starting height is 92 pixels and the width is the page's.
    setBounds (0, 0, page->getWidth(), 92);
    // The delegate is copied once, so a later change of the page's delegate does not reach
    // existing cards.
    delegate = page->delegate;
}

ProductsPage::Cell::~Cell() = default;

//==============================================================================
void ProductsPage::Cell::startImageLoader()
{
    // What another card has loaded already comes from the page's cache; the thread fetches
    // only the rest. The cache is the message thread's alone.
    auto fromCache = [this] (const juce::String& address, juce::Image& target)
    {
        // An empty address is never looked up, so it always counts as a miss.
        auto found = address.isNotEmpty() ? page->imageCache.find (address) : page->imageCache.end();

        // A cached entry that does not hold a valid image is treated as a miss and fetched again.
        if (found == page->imageCache.end() || ! found->second.isValid())
            return false;

        target = found->second;
        return true;
    };

    const auto cachedIcon = fromCache (product.icon, product.iconImage);
    const auto cachedPicture = fromCache (product.ui_image, product.uiImage);

    // One repaint and layout covers both images when either came from the cache.
    if (cachedIcon || cachedPicture)
    {
        repaint();
        resized();
    }

    // A cached image's address is blanked, so fetchImage returns no value for it without a
    // request.
    const auto iconAddress = cachedIcon ? juce::String() : product.icon;
    const auto pictureAddress = cachedPicture ? juce::String() : product.ui_image;

    // Both images are cached, or the product names none: no thread is started.
    if (iconAddress.isEmpty() && pictureAddress.isEmpty())
        return;

    // The thread touches neither the cell nor the page: it hands what it decoded to the
    // message thread, where both are looked for again.
    juce::Component::SafePointer<Cell> cell (this);
    juce::Component::SafePointer<ProductsPage> owner (page);

    // The thread is launched detached and holds only safe pointers and strings, so nothing waits
    // for it when the card or page is deleted.
    juce::Thread::launch ([cell, owner, iconAddress, pictureAddress]
    {
        // 60 x 60 and 160 x 100 are twice the 30 x 30 icon and 80 x 50 picture that paint draws.
        auto icon = fetchImage (iconAddress, 60, 60);
        auto picture = fetchImage (pictureAddress, 160, 100);

        // If neither request got a reply, nothing is posted and the card keeps the images it had.
        if (! icon.has_value() && ! picture.has_value())
            return;

        juce::MessageManager::callAsync ([cell, owner, iconAddress, pictureAddress, icon, picture]
        {
            // The cache keeps what was decoded even when the cell has gone meanwhile.
            if (auto* p = owner.getComponent())
            {
                // Only valid images enter the cache. A reply of fewer than 5 bytes still reaches
                // the cell as an invalid image, which paint then skips.
                if (icon.has_value() && icon->isValid())
                    p->imageCache[iconAddress] = *icon;

                if (picture.has_value() && picture->isValid())
                    p->imageCache[pictureAddress] = *picture;
            }

            // When the card is gone, only the page's cache is filled.
            if (auto* c = cell.getComponent())
                c->takeImages (icon.has_value() ? &*icon : nullptr, picture.has_value() ? &*picture : nullptr);
        });
    });
}

void ProductsPage::Cell::takeImages (const juce::Image* icon, const juce::Image* picture)
{
    // A null pointer leaves that image as it was; a non-null one replaces it, even when the new
    // image is invalid.
    if (icon != nullptr)
        product.iconImage = *icon;

    if (picture != nullptr)
        product.uiImage = *picture;

    repaint();
    resized();
}

//==============================================================================
bool ProductsPage::Cell::checkExtensionAllfilesInstalled()
{
    // No parent or no listed files means not installed, so an expansion without contents never
    // counts as installed.
    if (product.parentTitle.isEmpty() || product.contents.empty())
        return false;

    for (const auto& entry : product.contents)
    {
        const auto path = ProductFiles::expansionFilePath (product.parentTitle, entry);

        // Stops at the first missing file; the files checked before it are logged as destination
        // paths.
        if (! SystemRoot::exists (path))
        {
            globalLoggerLog ("checkExtensionAllfilesInstalled NOT installed: " + product.title);
            return false;
        }

        globalLoggerLog ("   destpath " + path);
    }

    globalLoggerLog ("checkExtensionAllfilesInstalled IS installed: " + product.title);
    return true;
}

bool ProductsPage::Cell::isInstalled()
{
    // The card counts as installed only when every format reports present.
    return ProductFiles::formatPresence (product).all;
}

juce::String ProductsPage::Cell::getVersionString (bool withBuild)
{
    // No binaries: an empty string, so no version text is shown.
    if (product.binaries.empty())
        return {};

    // This value is shown only if no binary qualifies: the text is then "v1.0.0".
    MarnCloud::Version lowest ("1.0.0");
    auto found = false;

    for (size_t i = 0; i < product.binaries.size(); ++i)
    {
        const auto& binary = product.binaries[i];
        // The first binary always qualifies; later ones only if they are format binaries. A binary
        // qualifies only with a valid installed version (invalid == 0).
        const auto counts = (i == 0 || ProductFiles::isFormatBinary (binary)) && binary.installed.invalid == 0;

        // Keeps the lowest qualifying version. For example, installed versions 2.1.0 (first),
        // 1.9.0 (format) and 1.5.0 (not a format binary) give "v1.9.0".
        if (counts && (! found || binary.installed < lowest))
        {
            lowest = binary.installed;
            found = true;
        }
    }

    juce::String text ("v" + juce::String (lowest.toString()));

    if (withBuild)
        text << "(" << product.installedBuild << ")";

    return text;
}

//==============================================================================
void ProductsPage::Cell::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto fw = (float) w;
    const auto fh = (float) h;
    const auto isExpansion = kind == 2;

    // Everything below draws 3 pixels lower; the card's frame and bars are sized for that shift.
    g.setOrigin (0, 3);

    // A selected card is white whatever its section. An expansion that is not selected keeps its
    // own colour and ignores the section.
    g.setColour (selected ? juce::Colours::white : isExpansion ? juce::Colour (0xfffff8f0) : backgroundOf (section));
    g.fillRect (2, 2, w - 4, h - 12);

    drawImageInto (g, embeddedImage ("cellArrow_png"), { fw - 19.0f, 8.0f, 12.0f, 12.0f });

    if (! installing)
    {
        drawImageInto (g, embeddedImage (selected ? "cardBackgroundSelected_png" : "cardBackground_png"),
                       { 2.0f, 2.0f, 128.0f, fh - 12.0f });

        const auto& picture = product.uiImage;

        // The picture is fitted into 80 x 50 with its aspect kept. A 200 x 100 image draws at 80 x
        // 40; a square one gives 80 high, over 50, so it draws at 50 x 50. Either way it is
        // centred in the 128-pixel left panel.
        if (picture.isValid() && picture.getWidth() > 0 && picture.getHeight() > 0)
        {
            const auto iw = (float) picture.getWidth();
            const auto ih = (float) picture.getHeight();
            auto dw = 80.0f;
            auto dh = 80.0f * ih / iw;

            if (dh > 50.0f)
            {
                dh = 50.0f;
                dw = 50.0f * iw / ih;
            }

            drawImageInto (g, picture, { (128.0f - dw) / 2.0f, (fh - 8.0f - dh) / 2.0f - 1.0f, dw, dh });
        }
    }

    // The status line.
    juce::String status;
    auto statusColour = juce::Colour (0xffffffff);
    auto previousUsesBuild = false;
    // Staff see the installed and the offered release side by side, drawn in a smaller font.
    const auto staffUpdate = section == sectionUpdateAvailable && page->isStaff;

    // Sections other than these four leave the status empty and the bar white.
    if (section == sectionNotInstalled)
    {
        status = "Not installed";
        statusColour = juce::Colour (0xff707070);
    }
    else if (section == sectionUpdateAvailable)
    {
        statusColour = juce::Colour (0xffd0d020);

        if (! page->isStaff)
        {
            status = getVersionString (metaVisible);
        }
        else
        {
            // Staff see the installed and the offered release; on a test line the offered
            // build tells them apart when the version numbers do not.
            const juce::String offered (product.latestVersion.toString());
            // build_group is compared without regard to case. Both builds are shown only when it
            // is not "public" and the offered version equals the installed lowest one.
            const auto testLineSameVersion = product.build_group.toLowerCase() != "public"
                                          && "v" + offered == getVersionString (false);

            status = testLineSameVersion ? "(" + product.build + ")" : offered;
            previousUsesBuild = testLineSameVersion;
        }
    }
    else if (section == sectionInstalled)
    {
        statusColour = juce::Colour (0xff30c040);
        status = isExpansion ? juce::String() : getVersionString (metaVisible);
    }
    else if (section == sectionInstalling)
    {
        status = "Installing";
        statusColour = juce::Colour (0xff437297);
    }

    g.setColour (statusColour);
    g.fillRect (2, h - 14, w - 4, 4);

    // The progress bar covers the status bar; for example, progress 0.5 on a 300-wide card fills
    // 148 pixels.
    if (installing)
    {
        g.setColour (juce::Colour (0xff90acc4));
        g.fillRect (2, h - 14, (int) ((float) (w - 4) * progress.load()), 4);
    }

    const auto statusFont = getCustomFont (fontRegular).withHeight (staffUpdate ? 10.0f : 12.5f);
    g.setColour (textColour);
    g.setFont (statusFont);
    g.drawText (status, juce::Rectangle<float> (fw - 196.0f, 8.0f, 174.0f, 14.0f), juce::Justification::topRight, true);

    if (staffUpdate)
    {
        // The installed release, an arrow, then the offered one.
        const auto tw = std::ceil (statusFont.getStringWidthFloat (status));
        // The status text is right-aligned to fw - 22, so it starts at fw - 22 - tw. The arrow
        // runs from 14 to 4 pixels left of that start, and the installed release is right-aligned
        // 4 pixels left of the arrow, at fw - tw - 40.
        const auto x1 = fw - tw - 36.0f;
        const auto x2 = x1 + 10.0f;
        g.drawLine (x1, 12.0f, x2, 12.0f, 1.0f);
        g.drawLine (x2 - 3.0f, 9.5f, x2, 12.5f, 1.0f);
        g.drawLine (x2 - 3.0f, 15.5f, x2, 12.5f, 1.0f);
        g.drawText (getVersionString (previousUsesBuild), juce::Rectangle<float> (fw - tw - 214.0f, 8.0f, 174.0f, 14.0f),
                    juce::Justification::topRight, true);
    }

    // build_group shows only while the meta view is folded out, and only for staff.
    if (metaVisible && page->isStaff)
    {
        g.setFont (getCustomFont (fontRegular).withHeight (12.0f));
        g.drawText (product.build_group, juce::Rectangle<float> (fw - 196.0f, 75.0f, 174.0f, 14.0f),
                    juce::Justification::topRight, true);
    }

    g.setColour (juce::Colour (0xff091c2a));
    g.drawRoundedRectangle (1.0f, 1.0f, fw - 2.0f, fh - 10.0f, 7.0f, 3.0f);

    // Expansions have no manual button or meta view, and their icon and title sit lower, at 32
    // instead of 12.
    const auto textTop = isExpansion ? 32.0f : 12.0f;

    g.setColour (juce::Colours::black);

    if (product.iconImage.isValid())
        drawImageInto (g, product.iconImage, { 140.0f, textTop, 30.0f, 30.0f });

    g.setColour (titleColour);
    g.setFont (getCustomFont (fontSemiBold).withHeight (18.0f));
    g.drawText (product.title, juce::Rectangle<float> (178.0f, textTop, 180.0f, 22.0f), juce::Justification::topLeft, true);

    g.setFont (getCustomFont (fontRegular).withHeight (12.0f));
    g.drawText (product.subtitle, juce::Rectangle<float> (178.0f, textTop + 22.0f, 180.0f, 14.0f),
                juce::Justification::topLeft, true);

    if (selected)
    {
        // setOrigin is relative, so this undoes the 3-pixel shift: the frame covers the card from
        // its true top. The shift is restored afterwards for the ribbon.
        g.setOrigin (0, -3);
        drawImageInto (g, embeddedImage ("selectionFrame_png"), { 0.0f, 0.0f, fw, fh - 3.0f });
        g.setOrigin (0, 3);
    }

    // Only non-expansion cards get the ribbon. "BETA" takes precedence over "Custom" when a
    // product is both beta and not public.
    if (! isExpansion && (product.beta || ! product.isPublic))
    {
        drawImageInto (g, embeddedImage ("cornerRibbon_png"), { 0.5f, -1.0f, 60.0f, 60.0f });

        // Rotated by -45 degrees and moved down, the caption rises to the right across the corner.
        g.addTransform (juce::AffineTransform (0.7071f, 0.7071f, -1.0f, -0.7071f, 0.7071f, 40.0f));
        // This is the last drawing step, so the transform needs no undoing.
        g.setFont (getCustomFont (fontSemiBold).withHeight (14.0f));
        g.setColour (juce::Colour (0xc0000000));
        g.drawText (product.beta ? "BETA" : "Custom", juce::Rectangle<float> (0.0f, 0.0f, 60.0f, 14.0f),
                    juce::Justification::centred, true);
    }
}

void ProductsPage::Cell::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (kind != 2)
    {
        // The look and visibility of the manual button are reapplied on every layout, so a change
        // of has_manual shows on the next resize.
        metaView.setBounds (w - 62, 28, 55, 55);

        manualButton.setFilledLook ("User manual", juce::Colour (0xffd2e0ea), titleColour);
        manualButton.setBounds (140, 58, 88, 24);
        manualButton.setVisible (product.has_manual);
        manualButton.repaint();
    }

    // Centred vertically: at the 92-pixel height the button's top is at 34.
    stopButton.setBounds (28, (h - 24) / 2, 74, 24);
}

//==============================================================================
bool ProductsPage::Cell::inMetaZone (juce::Point<float> position) const
{
    const auto x = (int) position.x;
    const auto y = (int) position.y;
    // The zone is the top-right 100 x 30 strip, which holds the arrow image; expansions have none.
    return kind != 2 && x >= getWidth() - 100 && x < getWidth() && y >= 0 && y < 30;
}

void ProductsPage::Cell::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (inMetaZone (e.position) ? juce::MouseCursor (juce::MouseCursor::PointingHandCursor) : juce::MouseCursor());
}

void ProductsPage::Cell::mouseDown (const juce::MouseEvent& e)
{
    // A right click never changes the selection; it opens the release notes only when the product
    // has any.
    if (e.mods.isRightButtonDown())
    {
        if (product.release_notes.isNotEmpty())
            openReleaseNotes (e.position);

        repaint();
        return;
    }

    if (inMetaZone (e.position))
        toggleMetaView();
    else
        selectByClick();
}

void ProductsPage::Cell::toggleMetaView()
{
    metaVisible = ! metaVisible;
    metaView.setVisible (metaVisible);

    if (metaVisible)
    {
        // Folds in 5 s after the latest fold-out; an earlier fold-out's step sees a newer count.
        const auto shownAs = ++metaShowCount;
        juce::Component::SafePointer<Cell> cell (this);

        DelayedCall::after (5000, [cell, shownAs]
        {
            auto* c = cell.getComponent();

            // Only the step of the latest fold-out acts. For example, fold out at 0 s (count 1),
            // fold in, fold out at 3 s (count 2): the step at 5 s sees 2 and returns, and the step
            // at 8 s folds the view in.
            if (c == nullptr || c->metaShowCount != shownAs)
                return;

            c->metaVisible = false;
            c->metaView.setVisible (false);
            c->repaint();
        });
    }

    repaint();
}

void ProductsPage::Cell::selectByClick()
{
    // A card click always releases the select-all buttons, so they never disagree with a hand-made
    // selection.
    page->unSelectAllAllButtons();

    // A click on an unselected card selects exactly that card; on a selected one it takes
    // only that card out of the selection.
    if (selected)
    {
        selected = false;
    }
    else
    {
        // Other cards are cleared before this one is set, so the clear does not undo this card's
        // selection.
        page->deselectAllCells();
        selected = true;
    }

    // The action buttons follow the new selection, and any open release notes close.
    page->pp_updateButtons();
    page->closeReleaseNotes();
    repaint();
}

void ProductsPage::Cell::openReleaseNotes (juce::Point<float> position)
{
    // Only one popup exists at a time; a new right click replaces it.
    page->closeReleaseNotes();

    page->releaseNotesPopup = std::make_unique<ReleaseNotesComponent> (product.release_notes);
    auto& popup = *page->releaseNotesPopup;
    page->addAndMakeVisible (popup);

    const auto scrollY = (float) page->tableView.getViewPositionY();
    // The click is moved into page coordinates by the card's position minus the list's scroll,
    // then the 300 x 348 popup is offset up and left. Its left edge is held between 15 and the
    // page width minus 315, its top between 65 and the page height minus 413.
    const auto x = juce::jmin (juce::jmax (position.x + (float) getX() - 150.0f, 15.0f), (float) page->getWidth() - 315.0f);
    const auto y = juce::jmin (juce::jmax (position.y + (float) getY() - scrollY - 174.0f, 65.0f), (float) page->getHeight() - 413.0f);
    popup.setBounds ((int) x, (int) y, 300, 348);
}

//==============================================================================
void ProductsPage::Cell::timerCallback()
{
    // The download thread writes only the shared atomic; the copy into `progress` happens here, on
    // the message thread.
    if (installProgress != nullptr)
        progress = installProgress->load();

    if (installing)
    {
        repaint();
        return;
    }

    // The completion handler has cleared `installing`, so the install has ended; the timer and
    // stop button go with it.
    stopTimer();
    stopButton.setVisible (false);
    // The page's running count drops before the report, so reportInstallEnd sees 0 when this was
    // the last install and shows the completion toast.
    page->installEnded();
    reportInstallEnd();
    // The card releases its installer here, once the completion has arrived.
    installer.reset();
    repaint();
}

void ProductsPage::Cell::reportInstallEnd()
{
    const auto name = ProductFiles::fileNameOf (product.title);

    auto showError = [this, &name] { Toast::showBoxWithButtons (name, "Install error: " + installMessage, "OK", "", page); };

    // A failure shows its message in a box and records no build.
    if (! installOk)
    {
        globalLoggerLog ("Install error (" + name + ") " + installMessage);
        showError();
        return;
    }

    // A stopped install ends silently and records nothing.
    if (installStopped)
        return;

    if (delegate != nullptr)
        delegate->setLocalBuild (product.title, product.key, product.build);

    // The installed build now matches the offered one, so the card's status can reflect the new
    // build without a new catalogue load.
    product.installedBuild = product.build;

    // A refused entry is told at once, whatever else still installs; only the notice that all
    // is done waits for the last install.
    if (installMessage.isNotEmpty())
        showError();
    else if (page->installingLabel.count == 0)
        Toast::showToast (name, "Installation complete!", page);
}
