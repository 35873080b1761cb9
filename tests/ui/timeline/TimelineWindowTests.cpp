// The transport bar in a real window: mouse events arrive through its window, as on screen.
#include "timeline/TimelineFixture.h"

#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orlavo
{
namespace
{

using namespace timelinetest;

class TransportInAWindow : public TransportFixture
{
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();

        // A rendered piece, then the tempo: the waveform lies above the sections.
        piece.assign (48000 * 40, 0.5f);
        setSections (manager, { 0, 24, 48 });
        manager.setTempo (120.0);
        manager.setDuration (40.0);
        transport.setDuration (40.0);
        transport.rebuildSections();
        transport.setWaveformData (piece.data(), piece.size());
        transport.setTempo (120.0);

        transport.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        transport.setVisible (true);
        // Waits for the window to be on screen, so that the mouse events in each test go through a
        // real peer.
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return transport.isShowing();
                                      }));
    }

    void TearDown() override { transport.removeFromDesktop(); }

    // Kept by the fixture so that the buffer passed by pointer in SetUp stays alive for the whole
    // test.
    std::vector<float> piece;
};

TEST_F (TransportInAWindow, APressOnTheWaveformReachesTheSectionBeneath)
{
    auto& strip = transport.getSlider().getScoreView();
    const auto point = onStrip (450.0f, 60.0f);
    ASSERT_TRUE (strip.getWaveform().getBounds().contains (juce::Point<int> (450, 60)));
    // JUCE puts later children in front, so the waveform covers section view 1 at this point. The
    // press has to reach the section through it.
    ASSERT_GT (strip.getIndexOfChildComponent (&strip.getWaveform()), strip.getIndexOfChildComponent (view (1)));

    test::TestMouse mouse (transport);
    mouse.click (point);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return ! listener.events.empty();
                                  }));
    // Exactly one event: the press reaches section 1 once and is not doubled by the waveform.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "click 1" }));
}

TEST_F (TransportInAWindow, APressOnTheThumbMovesTheSlider)
{
    transport.setPosition (10.0);
    // Moved by 12 into the transport's coordinates, where the slider starts. At 10 s of 40 on 1000
    // px, the thumb's centre is at 250.
    const auto thumb = transport.getSlider().getThumb().getBounds().translated (12, 0);
    ASSERT_EQ (thumb.getCentreX(), 12 + 250);

    test::TestMouse mouse (transport);
    mouse.press ({ static_cast<float> (thumb.getCentreX() + 5), 10.0f });
    mouse.drag ({ static_cast<float> (thumb.getCentreX() + 250), 10.0f });
    mouse.release ({ static_cast<float> (thumb.getCentreX() + 250), 10.0f });
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      // The drag moves 250 px further, which is 10 s more at 25 px
                                      // per second. So the wait ends on the seek to 20 s.
                                      return std::find (listener.events.begin(), listener.events.end(), "seek 20.00") != listener.events.end();
                                  }));

    // The press pauses before any seek.
    EXPECT_EQ (listener.events.front(), "pause");
    EXPECT_NEAR (transport.getSlider().getValue(), 20.0, 0.01);
}

} // namespace
} // namespace orlavo
