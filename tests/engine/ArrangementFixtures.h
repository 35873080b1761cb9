/*
 * Builds samples and time markers by hand for arrangement tests, with no catalogue or audio files
 * involved. SampleStore gives each sample an id counting up from 1 and keeps it alive for the
 * store's lifetime; loop and event set the kind fields, then go through add. marker places a
 * TimeMarker at a whole beat, with an id from a counter that every call in the process shares.
 */
#pragma once

#include "model/NameTables.h"
#include "model/Package.h"
#include "model/Sample.h"
#include "model/TimeMarker.h"
#include "support/ScriptedRand.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

namespace orlavo::test
{

// Owns hand-made samples for one test, as the asset library would. Every sample is
// schedulable: one second of audio at 100 Hz (2 beats at 120 beats per minute).
class SampleStore
{
public:
    // The one-second default applies only when both length and file rate are zero, so a sample
    // that sets either keeps its own values.
    Sample* add (Sample sample)
    {
        sample.id = nextId++;
        if (sample.length == 0 && sample.fileRate == 0.0)
        {
            sample.length = 100;
            sample.fileRate = 100.0;
        }
        // Each sample sits behind its own unique_ptr, so the pointers handed out stay valid as the
        // vector grows.
        owned.push_back (std::make_unique<Sample> (std::move (sample)));
        return owned.back().get();
    }

    Sample* loop (TrackType subType, std::vector<std::string> instruments = {}, std::vector<std::string> parts = {})
    {
        Sample s;
        s.type = loopSample;
        s.loopSubType = subType;
        s.instruments = std::move (instruments);
        s.parts = std::move (parts);
        return add (std::move (s));
    }

    Sample* event (EventType subType, std::vector<std::string> parts = {})
    {
        Sample s;
        s.type = eventSample;
        s.eventSubType = subType;
        s.parts = std::move (parts);
        return add (std::move (s));
    }

private:
    std::vector<std::unique_ptr<Sample>> owned;
    int32_t nextId = 1;
};

inline TimeMarker marker (ScorePartType type, int32_t beats, bool usesTheme = false, std::vector<std::string> names = {})
{
    // Starting at 100000 keeps these ids apart from the store's sample ids.
    static int32_t nextMarkerId = 100000;
    TimeMarker m;
    m.type = type;
    m.scoreTime = scoreTimeFromBeats (beats);
    m.usesTheme = usesTheme;
    m.id = nextMarkerId++;
    m.candidatePartNames = std::move (names);
    return m;
}

} // namespace orlavo::test
