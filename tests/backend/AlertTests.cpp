#include "backend/Alert.h"
#include "backend/AssetManager.h"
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

    std::thread worker ([&alert]
                        {
                            alert.show (jsonErrorAlert, "Cannot find key gain");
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
        std::string message = "Cannot find key id";
        alert->show (jsonErrorAlert, message);
        message = "changed";
        alert.reset();
    }

    ASSERT_TRUE (waitForBoxes (*presenter, 1));
    EXPECT_EQ (presenter->boxes[0].message, "Cannot find key id");
}

TEST (AssetManager, HandsItsAlertToTheReaders)
{
    auto presenter = std::make_shared<RecordingAlertPresenter>();
    AssetManager manager;
    manager.getAlert().setPresenter (presenter);

    const auto reader = parseSamples (R"([{"name":"a.wav","isTheme":0,"type":"loop","subType":"drums","id":1,"package":2,
        "loopIn":"","loopOut":"","gain":0,"parts":"","instruments":"","riserPoint":"","transients":"","sampleUrl":""}])",
                                      &manager.getAlert());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (manager.getPackages(), nullptr);

    const auto missing = parsePackages (R"([{"name":"P","id":2,"tempo":100,"brand":"B","sonicLogo":"l.wav","introParts":"","climaxParts":""}])",
                                        &manager.getAlert());
    ASSERT_NE (missing, nullptr);
    ASSERT_TRUE (waitForBoxes (*presenter, 1));
    EXPECT_EQ (presenter->boxes[0].message, "Cannot find key sonicLogoUrl");
}

} // namespace
} // namespace orlavo
