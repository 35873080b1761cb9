#pragma once

#include "model/NameTables.h"
#include "model/Package.h"
#include "model/Random.h"
#include "model/Sample.h"
#include "model/TimeMarker.h"

#include <juce_core/juce_core.h>

#include <deque>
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
    Sample* add (Sample sample)
    {
        sample.id = nextId++;
        if (sample.length == 0 && sample.fileRate == 0.0)
        {
            sample.length = 100;
            sample.fileRate = 100.0;
        }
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
    static int32_t nextMarkerId = 100000;
    TimeMarker m;
    m.type = type;
    m.scoreTime = scoreTimeFromBeats (beats);
    m.usesTheme = usesTheme;
    m.id = nextMarkerId++;
    m.candidatePartNames = std::move (names);
    return m;
}

// Replaces the rand source with a script for one test and counts the draws. Once the script is
// used up it returns `afterScript`.
class ScriptedRand
{
public:
    explicit ScriptedRand (std::deque<int> values, int afterScriptValue = 7)
        : script (std::move (values))
        , afterScript (afterScriptValue)
    {
        setRandSource ([this]
                       {
            ++draws;
            if (script.empty())
                return afterScript;
            const auto v = script.front();
            script.pop_front();
            return v; });
    }

    ~ScriptedRand()
    {
        resetRandSource();
    }

    std::deque<int> script;
    int afterScript;
    int draws = 0;

    JUCE_DECLARE_NON_COPYABLE (ScriptedRand)
};

// Counts the seeds taken, which is the number of shuffles: one per fill attempt. The seeds
// themselves run 1, 2, 3... so the shuffles are repeatable.
class CountingSeeds
{
public:
    CountingSeeds()
    {
        setSeedSource ([this]
                       { return static_cast<uint32_t> (++count); });
    }

    ~CountingSeeds()
    {
        resetSeedSource();
    }

    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (CountingSeeds)
};

} // namespace orlavo::test
