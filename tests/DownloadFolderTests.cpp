/*
 * Tests that download folders sit under the home's Application Support downloads directory and are
 * numbered from 2. The product and self-update counters never hand out a number that is already
 * held, whichever counter holds it. Releasing a number does not move a counter back. A second test
 * checks that the zip base taken from a URL drops both the query and the extension.
 */
#include "TestSupport.h"

#include "install/DownloadFolders.h"
#include "install/Installer.h"

#include <gtest/gtest.h>

TEST (DownloadFolders, CountersStartAtTwoAndSkipHeldNumbers)
{
    EXPECT_EQ (DownloadFolders::folder (2).getFullPathName(),
               TestSupport::home().getFullPathName() + "/Library/Application Support/Marnholt/downloads/2");

    int firstProduct = DownloadFolders::claim (DownloadFolders::productCounter());
    EXPECT_EQ (firstProduct, 2);

    // The self-update's own counter reaches 2 as well, but that folder is in use.
    int firstUpdate = DownloadFolders::claim (DownloadFolders::selfUpdateCounter());
    EXPECT_EQ (firstUpdate, 3);

    // After the skip and the release of 2, the next product claim is 4: the counter moves on
    // rather than reusing 2, and 3 is still held by the update.
    DownloadFolders::skip (DownloadFolders::productCounter()); // a manual download counts too
    DownloadFolders::release (firstProduct);
    EXPECT_EQ (DownloadFolders::claim (DownloadFolders::productCounter()), 4);
    EXPECT_FALSE (DownloadFolders::isHeld (firstProduct));
    EXPECT_TRUE (DownloadFolders::isHeld (firstUpdate));
}

TEST (DownloadFolders, ZipBaseIsTheArchiveNameWithoutItsExtension)
{
    struct Case { const char* address; const char* zipBase; };
    // The last case shows that only the final extension is dropped, and that it is matched
    // regardless of case.
    const Case cases[] = {
        { "http://127.0.0.1:8470/files/Product-1.2.zip", "Product-1.2" },
        { "http://127.0.0.1:8470/files/Product-1.2.zip?token=abc&x=1", "Product-1.2" },
        { "http://127.0.0.1:8470/files/archive", "archive" },
        { "http://127.0.0.1:8470/files/Big.Organ.ZIP", "Big.Organ" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Installer::zipBaseOf (juce::URL (c.address)), juce::String (c.zipBase)) << c.address;
}
