/*
 * Checks how Alert turns reports into message boxes. A show from any thread reaches the presenter
 * on the message thread, in order, with a title chosen by kind and a message copied at show time,
 * so it outlives both the caller's string and the Alert. While a ScopedAlertGathering lives,
 * reports of every kind are held back and end as one box whose title joins the kinds and whose
 * message counts each kind. Each gathered report still writes its own diagnostic line.
 * reportSummary is checked on its own for the text of that box, and AssetManager for handing its
 * Alert to the catalogue readers.
 */
#include "backend/Alert.h"
#include "backend/AssetManager.h"
#include "support/DiagnosticCapture.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace orlavo
{
namespace
{

using test::RecordingAlertPresenter;

// Pumps the message loop until the presenter has seen the expected number of boxes.
bool waitForBoxes (const RecordingAlertPresenter& presenter, size_t count)
{
    // The >= lets extra boxes end the wait too, so tests that need an exact number compare the
    // size afterwards, as the gathering test does.
    return test::pumpUntil ([&]
                            {
                                return presenter.boxes.size() >= count;
                            });
}

TEST (Alert, ShowsTitledBoxesOnTheMessageThreadInOrder)
{
    auto presenter = std::make_shared<RecordingAlertPresenter>();
    Alert alert;
    alert.setPresenter (presenter);

    // The worker is joined before any pumping, so all four shows are posted before the message
    // loop runs here; the boxes can only appear once waitForBoxes pumps on this thread, and each
    // box records that it did.
    std::thread worker ([&alert]
                        {
                            alert.show (jsonErrorAlert, "Cannot find key gain");
                            // Kind 7 is none of the named kinds, so its box gets an empty title,
                            // as boxes[1] shows.
                            alert.show (7, "odd kind");
                            alert.show (unknownSampleTypeAlert, "File : k\xc3\xa9.wav / type : Loop");
                            alert.show (unreferencedAudioFileAlert, "File : ../x / not a plain file name");
                        });
    worker.join();

    ASSERT_TRUE (waitForBoxes (*presenter, 4));
    const auto& boxes = presenter->boxes;
    EXPECT_EQ (boxes[0].title, "Json Error");
    EXPECT_EQ (boxes[0].message, "Cannot find key gain");
    EXPECT_EQ (boxes[1].title, "");
    EXPECT_EQ (boxes[2].title, "Unknow Sample Type");
    EXPECT_EQ (boxes[2].message, juce::String::fromUTF8 ("File : k\xc3\xa9.wav / type : Loop"));
    EXPECT_EQ (boxes[3].title, "Unreferenced Audio File");

    for (const auto& box : boxes)
        EXPECT_TRUE (box.onMessageThread);
}

TEST (Alert, ReportsOutliveTheAlertThatPostedThem)
{
    auto presenter = std::make_shared<RecordingAlertPresenter>();
    std::weak_ptr<RecordingAlertPresenter> watch = presenter;

    {
        auto alert = std::make_unique<Alert>();
        alert->setPresenter (presenter);
        // The box must keep the text as it was when show was called, not what this string holds
        // later.
        std::string message = "Cannot find key id";
        alert->show (jsonErrorAlert, message);
        message = "changed";
        // The Alert is destroyed before the message loop runs, yet the posted box still arrives
        // with its own copy of the text.
        alert.reset();
    }

    ASSERT_TRUE (waitForBoxes (*presenter, 1));
    EXPECT_EQ (presenter->boxes[0].message, "Cannot find key id");
}

TEST (Alert, GatheredReportsOfEveryKindShareOneBoxAndEachGetsADiagnosticLine)
{
    auto presenter = std::make_shared<RecordingAlertPresenter>();
    const test::DiagnosticCapture output;
    Alert alert;
    alert.setPresenter (presenter);

    {
        // The worker's 601 reports are held while this object lives and come out as a single box
        // once it is destroyed at the closing brace.
        const ScopedAlertGathering gathering { alert };
        std::thread worker ([&alert]
                            {
                                for (int i = 0; i < 300; ++i)
                                {
                                    alert.show (jsonErrorAlert, "Cannot find key id");
                                    alert.show (unknownSampleTypeAlert, "File : s" + std::to_string (i) + " / type : Loop");
                                }

                                alert.show (7, "odd kind");
                            });
        worker.join();
    }

    // Once the gathering has ended, each show gets a box of its own again.
    alert.show (jsonErrorAlert, "Cannot find key name"); // after the gathering: a box of its own

    ASSERT_TRUE (waitForBoxes (*presenter, 2));
    // Delivers any message still posted, so the exact count of 2 would also catch a third box
    // arriving late.
    EXPECT_TRUE (test::deliverPostedMessages());
    ASSERT_EQ (presenter->boxes.size(), 2u) << presenter->text();
    EXPECT_EQ (presenter->boxes[0].title, "Json Error / Unknow Sample Type");
    // The title joins the titles of the kinds in the order they first arrived. Kind 7 adds nothing
    // to the title but gets its own "other report" section.
    EXPECT_TRUE (presenter->boxes[0].message.startsWith ("300 keys were missing from the catalogue:\nCannot find key id\n")) << presenter->boxes[0].message;
    EXPECT_TRUE (presenter->boxes[0].message.contains ("\n\n300 sample types were not known:\nFile : s0 / type : Loop\n")) << presenter->boxes[0].message;
    EXPECT_TRUE (presenter->boxes[0].message.endsWith ("\n\n1 other report:\nodd kind")) << presenter->boxes[0].message;
    EXPECT_EQ (presenter->boxes[1].title, "Json Error");
    EXPECT_EQ (presenter->boxes[1].message, "Cannot find key name");

    const auto text = juce::StringArray::fromLines (output.text());
    EXPECT_EQ (text.size(), 602); // the 601 lines and the empty text after the last newline
    // Each gathered report writes "title: message" in arrival order, even though the box names
    // only a few of them. Kind 7's empty title gives the ": odd kind" line.
    EXPECT_EQ (text[0], "Json Error: Cannot find key id");
    EXPECT_EQ (text[1], "Unknow Sample Type: File : s0 / type : Loop");
    EXPECT_EQ (text[600], ": odd kind");
}

// A summary of a single report is that report's title and bare text. Otherwise each kind gets a
// singular or plural count sentence and its named texts, then "... and N more." with N the count
// minus the names given (9 - 5 = 4; 3 - 1 = 2). A text longer than 160 characters is cut there and
// followed by "...". Kinds are separated by a blank line, and the title leaves out kind 7.
TEST (AlertSummary, ASingleReportKeepsItsTitleAndTextAndMoreAreCountedByKind)
{
    const std::string longName (1000, 'n');
    const std::vector<std::string> firstFive { "A", "B", "C", "D", "E" };
    const struct
    {
        std::vector<GatheredReports> kinds;
        std::string title;
        std::string message;
    } rows[] = {
        { { { jsonErrorAlert, 1, { "Cannot find key gain" } } }, "Json Error", "Cannot find key gain" },
        { { { unknownSampleTypeAlert, 1, { "File : a / type : Loop" } } }, "Unknow Sample Type", "File : a / type : Loop" },
        { { { 7, 1, { "odd" } } }, "", "odd" },
        { { { jsonErrorAlert, 2, { "K1", "K2" } } }, "Json Error", "2 keys were missing from the catalogue:\nK1\nK2" },
        { { { unknownSampleTypeAlert, 9, firstFive } }, "Unknow Sample Type", "9 sample types were not known:\nA\nB\nC\nD\nE\n... and 4 more." },
        { { { jsonErrorAlert, 1, { longName } }, { unknownSampleTypeAlert, 1, { "T" } } }, "Json Error / Unknow Sample Type", "1 key was missing from the catalogue:\n" + std::string (160, 'n') + "...\n\n1 sample type was not known:\nT" },
        { { { unreferencedAudioFileAlert, 3, { "R" } }, { 7, 2, { "x", "y" } }, { jsonErrorAlert, 1, { "K" } } }, "Unreferenced Audio File / Json Error", "3 sample files were refused:\nR\n... and 2 more.\n\n2 other reports:\nx\ny\n\n1 key was missing from the catalogue:\nK" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.message);
        const auto box = reportSummary (row.kinds);
        EXPECT_EQ (box.title, row.title);
        EXPECT_EQ (box.message, row.message);
    }
}

TEST (AssetManager, HandsItsAlertToTheReaders)
{
    auto presenter = std::make_shared<RecordingAlertPresenter>();
    AssetManager manager;
    manager.getAlert().setPresenter (presenter);

    // A valid sample list gives a reader. No package has been parsed yet, so the manager still has
    // no packages.
    const auto reader = parseSamples (R"([{"name":"a.wav","isTheme":0,"type":"loop","subType":"drums","id":1,"package":2,
        "loopIn":"","loopOut":"","gain":0,"parts":"","instruments":"","riserPoint":"","transients":"","sampleUrl":""}])",
                                      &manager.getAlert());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (manager.getPackages(), nullptr);

    // The package lacks "sonicLogoUrl", yet parsePackages still returns a result, and the missing
    // key reaches the presenter as a box through the manager's Alert.
    const auto missing = parsePackages (R"([{"name":"P","id":2,"tempo":100,"brand":"B","sonicLogo":"l.wav","introParts":"","climaxParts":""}])",
                                        &manager.getAlert());
    ASSERT_NE (missing, nullptr);
    ASSERT_TRUE (waitForBoxes (*presenter, 1));
    EXPECT_EQ (presenter->boxes[0].message, "Cannot find key sonicLogoUrl");
}

} // namespace
} // namespace orlavo
