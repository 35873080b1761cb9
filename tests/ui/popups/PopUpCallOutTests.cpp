// Pop-ups inside a real call-out box over a shown window: needs a display.
#include "ui/popups/AudioTrackSelectorPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

// Fixture for each test: a 900×700 window added to the desktop and shown, so call-out boxes open
// over a real peer. Teardown cancels every modal component and pumps the message loop until none
// remain, so no box outlives the window it points into.
struct CallOutTest : ::testing::Test
{
    CallOutTest()
    {
        // 900×700 leaves room for the outside-click point (880, 680), far from the box that points
        // at (40, 40).
        window.setBounds (100, 100, 900, 700);
        // addToDesktop gives the window a peer; clickWindowAt sends its events through that peer
        // and fails without one.
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
    }

    ~CallOutTest() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // Cancelling alone does not bring the count to zero at once; the loop is pumped until it
        // does, before the window member is destroyed.
        orlavo::test::pumpUntil ([]
                                 {
                                     return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
                                 });
    }

    // Opens the pop-up in a call-out box pointing at a small area in the window's upper left.
    template <typename PopUp>
    juce::Component::SafePointer<PopUp> launch (std::unique_ptr<PopUp> popUp)
    {
        // The SafePointer is taken before ownership moves into the box; it turns null once the box
        // deletes the pop-up, which is what the tests wait for.
        juce::Component::SafePointer<PopUp> pointer (popUp.get());
        // This replaces any onClose set before launch, so every close in these tests is recorded
        // as "close".
        popUp->onClose = [this]
        {
            calls.add ("close");
        };
        // The box takes ownership of the pop-up; the target area is in the window's coordinates
        // because the window is passed as the parent.
        juce::CallOutBox::launchAsynchronously (std::move (popUp), { 40, 40, 20, 20 }, &window);
        return pointer;
    }

    // A press and release on the window, at a point outside the box, as the display would send it.
    void clickWindowAt (juce::Point<int> point)
    {
        auto* peer = window.getPeer();
        // ASSERT_NE in a void helper leaves only the helper, not the test.
        ASSERT_NE (peer, nullptr);
        // The desktop mouse position is moved to the same spot in screen coordinates, so the mouse
        // source and the events agree on where the pointer is.
        juce::Desktop::setMousePosition (window.localPointToGlobal (point));
        const auto position = point.toFloat();
        const auto time = juce::Time::currentTimeMillis();
        // The window is the peer's component, so its local point is also the peer-relative
        // position. The press carries the left-button modifier.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        // The release comes 10 ms later with no modifiers, which completes the click.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 10);
    }

    juce::Component window;
    // Names of the callbacks that fired, in order.
    juce::StringArray calls;
};

TEST_F (CallOutTest, CloseCallOutEndsTheBoxAndOnlyReportsTheClose)
{
    // Three default packages; the second is passed as the current one.
    std::vector<Package> packages (3);
    auto popUp = std::make_unique<AudioTrackSelectorPopUp> (&packages, &packages[1]);
    popUp->setSize (720, 590);
    popUp->onPreviewPackage = [this] (Package*)
    {
        calls.add ("preview");
    };
    popUp->onSelectPackage = [this] (Package*)
    {
        calls.add ("select");
    };
    auto pointer = launch (std::move (popUp));

    ASSERT_NE (pointer.getComponent(), nullptr);
    // The pop-up already sits inside a CallOutBox right after launch, before any pumping.
    ASSERT_NE (pointer->findParentComponentOfClass<juce::CallOutBox>(), nullptr);
    pointer->closeCallOut();

    ASSERT_TRUE (orlavo::test::pumpUntil ([&]
                                          {
                                              return pointer == nullptr;
                                          }));
    // Closing fires neither preview nor select.
    EXPECT_EQ (calls, juce::StringArray ("close"));
}

TEST_F (CallOutTest, AClickOutsideTheBoxEndsItAndOnlyReportsTheClose)
{
    auto popUp = std::make_unique<RemoveSectionPopUp>();
    popUp->setSize (300, 104);
    popUp->onCancel = [this]
    {
        calls.add ("cancel");
    };
    popUp->onRemove = [this]
    {
        calls.add ("remove");
    };
    auto pointer = launch (std::move (popUp));
    // The click is only sent once the box is on screen.
    ASSERT_TRUE (orlavo::test::pumpUntil ([&]
                                          {
                                              return pointer != nullptr && pointer->isShowing();
                                          }));

    auto* box = pointer->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE (box, nullptr);
    const auto outside = juce::Point<int> (window.getWidth() - 20, window.getHeight() - 20);
    ASSERT_FALSE (box->getBounds().contains (outside));
    clickWindowAt (outside);

    ASSERT_TRUE (orlavo::test::pumpUntil ([&]
                                          {
                                              return pointer == nullptr;
                                          }));
    // Dismissal by an outside click fires neither cancel nor remove.
    EXPECT_EQ (calls, juce::StringArray ("close"));
}

} // namespace
} // namespace orlavo
