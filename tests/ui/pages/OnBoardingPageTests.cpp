// The onboarding page, fed by hand and by the real asset store against the local backend,
// without a display.
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"
#include "ui/pages/OnBoardingPage.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace orlavo
{
namespace
{
using test::LocalBackendProcess;

const std::string user = "ana@orlavo.example";
const std::string password = "secret";

// Counts how often the page reports onboarding as finished.
class RecordingOnBoardingDelegate final : public OnBoardingPageDelegate
{
public:
    void onBoardingFinished() override { ++finishes; }

    int finishes = 0;
};

// The page alone: its reports come from the test.
class OnBoardingPageTest : public testing::Test
{
protected:
    // Builds a page with no asset store, so every report it shows comes from calls the test makes.
    std::unique_ptr<OnBoardingPage> makePage()
    {
        auto page = std::make_unique<OnBoardingPage> (nullptr, &kernel, nullptr, &sections);
        page->setSize (1440, 900);
        return page;
    }

    // Pumps the message loop until the label reads the text, since reports reach the label only
    // when the page refreshes.
    bool labelShows (OnBoardingPage& page, const juce::String& text)
    {
        return test::pumpUntil ([&]
                                {
                                    return page.getStatusLabel().getText() == text;
                                });
    }

    AudioKernel kernel;
    AssetLibrary library;
    SectionSettingsManager sections { &library };
    RecordingOnBoardingDelegate delegate;
};

TEST_F (OnBoardingPageTest, StartsAtCheckingTheServerAndShowsTheLatestReport)
{
    auto page = makePage();
    EXPECT_EQ (page->getStatusLabel().getText(), "Checking server ... ");
    EXPECT_EQ (page->getShownProgress(), 0.0);

    page->downloadProgress ("Downloading assets ...", 0.3);
    ASSERT_TRUE (labelShows (*page, "Downloading assets ..."));
    EXPECT_EQ (page->getShownProgress(), 0.3);

    // An empty message stands for checking the server.
    page->downloadProgress ("", 0.4);
    ASSERT_TRUE (labelShows (*page, "Checking server ... "));
    EXPECT_EQ (page->getShownProgress(), 0.4);

    // A burst between two refreshes shows its last report.
    for (int i = 0; i <= 50; ++i)
        page->downloadProgress ("report " + std::to_string (i), i / 50.0);

    // All fifty-one reports land before any refresh can run on this thread; the last carries 50 /
    // 50 = 1.0, so nothing earlier survives.
    ASSERT_TRUE (labelShows (*page, "report 50"));
    EXPECT_EQ (page->getShownProgress(), 1.0);

    // The bar only ever gets a value it can draw.
    page->downloadProgress ("not a number", std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE (labelShows (*page, "not a number"));
    EXPECT_EQ (page->getShownProgress(), 0.0);
}

TEST_F (OnBoardingPageTest, ReportsFromThreeThreadsAtOnceEndWithOneOfTheirLastTexts)
{
    auto page = makePage();
    // Each thread's report r carries (r + 1) / 500, so only its last report, number 499, reaches
    // 1.0.
    constexpr int reportsPerThread = 500;
    std::vector<std::thread> threads;

    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([&page, t]
                              {
                                  for (int r = 0; r < reportsPerThread; ++r)
                                      page->downloadProgress ("thread " + std::to_string (t) + " report " + std::to_string (r),
                                                              (r + 1) / double (reportsPerThread));
                              });

    // The message thread refreshes the page while they report.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      // Refreshes by hand on each pump so the page shows reports
                                      // while the threads are still writing them.
                                      page->timerCallback();
                                      // Any thread's last report shows 1.0, so this can end before
                                      // the other threads finish.
                                      return page->getShownProgress() == 1.0;
                                  }));

    for (auto& thread : threads)
        thread.join();

    // After the joins, one more refresh picks up the report written last; which thread that is
    // varies, so any of the three final texts passes.
    page->timerCallback();
    const auto text = page->getStatusLabel().getText();
    EXPECT_TRUE (text == "thread 0 report 499" || text == "thread 1 report 499" || text == "thread 2 report 499") << text;
    EXPECT_EQ (page->getShownProgress(), 1.0);
}

TEST_F (OnBoardingPageTest, TheReadySignalWithoutADelegateChangesNothing)
{
    auto page = makePage();
    // The kernel plays and a package is set, so any change the ready signal made would show.
    kernel.setPlaying (true);
    sections.setPackageId (42);

    page->assetsReady();
    // The ready signal does its work through a posted message, which is delivered here.
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_TRUE (kernel.isPlaying());
    EXPECT_EQ (sections.getPackageId(), 42);
    EXPECT_EQ (delegate.finishes, 0);
}

TEST_F (OnBoardingPageTest, APageDestroyedBeforeTheReadySignalArrivesIsLeftAlone)
{
    auto page = makePage();
    page->setDelegate (&delegate);
    page->assetsReady();
    // The page goes while its ready message is still queued; delivering it afterwards must not
    // reach the delegate.
    page.reset();
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ (delegate.finishes, 0);
}

TEST_F (OnBoardingPageTest, FinishingWithoutAnAudioUniverseKeepsTheProjectsOne)
{
    auto page = makePage();
    page->setDelegate (&delegate);
    kernel.setPlaying (true);
    // With no asset store there is no package to switch to, so the id set here must stay.
    sections.setPackageId (42);

    page->assetsReady();
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return delegate.finishes > 0;
                                  }));

    EXPECT_EQ (delegate.finishes, 1);
    EXPECT_FALSE (kernel.isPlaying());
    EXPECT_EQ (sections.getPackageId(), 42);
}

// The page fed by the real asset store.
class OnBoardingWithStoreTest : public OnBoardingPageTest
{
protected:
    // Signs in before each test; the check right after the call relies on the login callback
    // having run by the time login returns.
    void SetUp() override
    {
        bool signedIn = false;
        client.login (user, password, [&] (bool ok)
                      {
                          signedIn = ok;
                      });
        ASSERT_TRUE (signedIn);
    }

    juce::TemporaryFile root;
    // Turns the temporary file's path into a folder; as a member initialiser it runs after root
    // and before the store takes a child of it.
    bool rootMade = root.getFile().createDirectory();
    // The backend gets the account the fixture signs in with and serves the demo universes folder.
    LocalBackendProcess backend { { "--user", user + ":" + password, "--data", ORLAVO_DEMO_UNIVERSES_DIR } };
    BackendClient client { backend.baseAddress() };
    // Downloaded assets go into Assets inside the temporary folder.
    AssetManager store { client, root.getFile().getChildFile ("Assets") };
};

TEST_F (OnBoardingWithStoreTest, TheDemoUniversesReachTheEndAndFinishOnce)
{
    auto page = std::make_unique<OnBoardingPage> (&store, &kernel, nullptr, &sections);
    page->setDelegate (&delegate);
    kernel.setPlaying (true);
    // Starts the store; from here the test watches only the page and its delegate.
    store.refresh();

    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return delegate.finishes > 0;
                                  }));
    // Finishing can come before the bar shows the end, so the full bar is waited for separately.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return page->getShownProgress() == 1.0;
                                  }));
    // Once the store is idle and its messages are delivered, no later report can change what is
    // checked below.
    store.waitUntilIdle();
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ (delegate.finishes, 1);
    // The label keeps the store's downloading text even at the end.
    EXPECT_EQ (page->getStatusLabel().getText(), AssetManager::downloadingMessage);
    EXPECT_FALSE (kernel.isPlaying());
    ASSERT_NE (store.getCurrentPackage(), nullptr);
    // The sections are switched to the package the store now holds.
    EXPECT_EQ (sections.getPackageId(), store.getCurrentPackage()->id);
}

TEST_F (OnBoardingWithStoreTest, ABrokenCatalogueLeavesTheMissingPackagesTextAtZero)
{
    // Makes the backend serve a cut-off catalogue, so the store cannot list its packages.
    backend.control ("catalogue", { { "mode", "truncated" } });
    auto page = std::make_unique<OnBoardingPage> (&store, &kernel, nullptr, &sections);
    page->setDelegate (&delegate);
    store.refresh();

    ASSERT_TRUE (labelShows (*page, AssetManager::missingPackagesMessage));
    store.waitUntilIdle();
    ASSERT_TRUE (test::deliverPostedMessages());

    // The bar never moves off 0.0 and onboarding never finishes.
    EXPECT_EQ (page->getShownProgress(), 0.0);
    EXPECT_EQ (delegate.finishes, 0);
}

} // namespace
} // namespace orlavo
