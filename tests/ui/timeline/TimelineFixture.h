#pragma once

#include "model/AssetLibrary.h"
#include "model/SectionSettingsManager.h"
#include "support/TestCatalogue.h"
#include "ui/timeline/SectionView.h"
#include "ui/timeline/TransportComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlavo::timelinetest
{

// Replaces the current project's markers by markers of the given types at the given beats.
inline void setSections (SectionSettingsManager& manager, const std::vector<int>& beats, const std::vector<int>& types = {})
{
    auto& project = manager.getProject();
    project.clearSections();

    for (size_t i = 0; i < beats.size(); ++i)
    {
        auto marker = makeTimeMarker (i < types.size() ? types[i] : startType, "");
        marker->scoreTime = scoreTimeFromBeats (beats[i]);
        project.sections.push_back (std::move (marker));
    }
}

inline std::vector<double> beatsOf (const SectionSettingsManager& manager)
{
    std::vector<double> beats;

    for (int32_t i = 0; i < manager.getSectionCount(); ++i)
        beats.push_back (totalBeats (manager.getSection (i)->scoreTime));

    return beats;
}

inline std::string describe (const ScoreTime& t)
{
    return std::to_string (static_cast<int> (totalBeats (t)));
}

// Every request of the transport bar, in order, as short texts ("pause", "seek 12.5", "moved").
class RecordingTransportListener final : public TransportComponentDelegate
{
public:
    std::vector<std::string> events;

    void togglePlayPause() override { events.push_back ("toggle"); }
    void playVideo() override { events.push_back ("play"); }
    void pauseVideo() override { events.push_back ("pause"); }
    void seekVideo (float seconds) override { events.push_back ("seek " + juce::String (seconds, 2).toStdString()); }
    void removeSectionClicked (SectionView* view) override { events.push_back ("remove " + indexOf (view)); }
    void sectionsMoved() override { events.push_back ("moved"); }
    void sectionAdded() override { events.push_back ("added"); }
    void sectionClicked (SectionView* view) override { events.push_back ("click " + indexOf (view)); }
    void sectionDoubleClicked (SectionView* view) override { events.push_back ("double " + indexOf (view)); }

    // Events that are not seeks (a slider drag sends one per step).
    std::vector<std::string> withoutSeeks() const
    {
        std::vector<std::string> kept;

        for (const auto& e : events)
            if (e.rfind ("seek", 0) != 0)
                kept.push_back (e);

        return kept;
    }

private:
    static std::string indexOf (SectionView* view)
    {
        return view != nullptr ? std::to_string (view->getIndex()) : "null";
    }
};

// A transport bar like the video player's (1058 × 150, so that its section strip is 1000 pixels
// wide at x 12, y 28, 86 pixels high) over a project whose sections start at the given beats.
class TransportFixture : public testing::Test
{
protected:
    static constexpr int stripX = 12;
    static constexpr int stripY = 28;

    void SetUp() override
    {
        testcatalogue::fillStandard (library);
        transport.setBounds (0, 0, 1058, 150);
    }

    // 40 s at 120 BPM: 80 beats, 12.5 pixels each on the strip.
    void show (const std::vector<int>& beats, double tempo = 120.0, double duration = 40.0, const std::vector<int>& types = {})
    {
        setSections (manager, beats, types);
        manager.setTempo (tempo);
        manager.setDuration (duration);
        transport.setDuration (duration);
        transport.rebuildSections();
        transport.setTempo (tempo);
    }

    // A point on the section strip, in the transport's coordinates; y below the erase buttons.
    static juce::Point<float> onStrip (float x, float y = 50.0f)
    {
        return { static_cast<float> (stripX) + x, static_cast<float> (stripY) + y };
    }

    SectionView* view (int index) { return transport.getSlider().getScoreView().getSectionView (index); }

    AssetLibrary library;
    SectionSettingsManager manager { &library };
    RecordingTransportListener listener;
    TransportComponent transport { &listener, &manager };
};

} // namespace orlavo::timelinetest
