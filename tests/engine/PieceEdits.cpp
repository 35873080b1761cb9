/*
 * Sets up a five-section piece as the kernel's main song and a list of named edits that change its
 * markers or score and re-render it through the kernel. The constructor retries song creation
 * until the score holds a phrase event, then keeps copies of the score and markers and the address
 * of channel 0 for the undo edit. Each edit lambda captures this and works on the markers as the
 * edits before it left them, so indices such as 1, 2 and 3 point at different sections depending
 * on what already ran.
 */
#include "PieceEdits.h"

#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orlavo::test
{

namespace
{
// Builds a marker through makeTimeMarker, sets its start from a beat count and its theme flag, and
// returns a copy of the pointed-to marker.
TimeMarker markerAt (ScorePartType type, int32_t beat, bool usesTheme = false)
{
    auto marker = makeTimeMarker (type, {});
    marker->scoreTime = scoreTimeFromBeats (beat);
    marker->usesTheme = usesTheme;
    return *marker;
}
} // namespace

// Sections start at beats 0, 8, 20, 36 and 52, all inside the 60 beats of a 30 s piece at 120
// beats per minute; only the Climax at 20 uses the theme.
PieceEdits::PieceEdits (AudioKernel& kernelToUse, const AssetLibrary& libraryToUse)
    : markers { markerAt (startType, 0), markerAt (buildUpType, 8), markerAt (climaxType, 20, true),
                markerAt (buildDownType, 36), markerAt (sonicLogoType, 52) },
      kernel (kernelToUse),
      library (libraryToUse)
{
    // Up to 200 tries; a piece without a phrase event after the last try is left as is, and
    // hasPhrase then reports false.
    for (int attempt = 0; attempt < 200 && ! hasPhrase(); ++attempt)
    {
        // Cleared before each try so events from a rejected arrangement do not stay in the score
        // that hasPhrase inspects.
        score = {};
        kernel.createMainSong (library, duration, markers, &score, true);
    }

    // Copies taken once, before any edit runs, so the undo edit can return to the first render.
    savedScore = score;
    savedMarkers = markers;
    // Null when no main song came up.
    memory = kernel.getMainSong() != nullptr ? kernel.getMainSong()->getTrack().getChannel (0) : nullptr;

    auto rebuild = [this]
    {
        kernel.rebuildAll (library, markers, true);
    };

    // A refill that draws what the section held renders nothing: reshuffled until one differs.
    auto reshuffle = [this] (int32_t index)
    {
        // reshuffleSection returning false means the refill drew what the section already held, so
        // the loop draws again.
        for (int attempt = 0; attempt < 200; ++attempt)
            if (kernel.reshuffleSection (library, markers, index))
                return;

        // ADD_FAILURE is non-fatal, so the remaining edits still run after a section that never
        // changed.
        ADD_FAILURE() << "no reshuffle of section " << index << " drew anything new";
    };

    edits = {
        { "reshuffle", [reshuffle]
          {
              reshuffle (2);
          } },
        { "brand melody off", [this, rebuild]
          {
              // Index 2 is the Climax at beat 20, the only section created with the theme.
              markers[2].usesTheme = false;
              rebuild();
          } },
        { "brand melody on", [this, rebuild]
          {
              // Index 1 is the Build Up at beat 8.
              markers[1].usesTheme = true;
              rebuild();
          } },
        { "type change", [this]
          {
              // The Build Up at index 1 becomes a second Climax; the reshuffle is expected to
              // report a change on its first call.
              markers[1].type = climaxType;
              EXPECT_TRUE (kernel.reshuffleSection (library, markers, 1)) << "a new type renders whatever the refill draws";
          } },
        { "move", [this, rebuild]
          {
              // The Build Down moves from beat 36 to 44, still before the Sonic Logo at 52.
              markers[3].scoreTime = scoreTimeFromBeats (44);
              rebuild();
          } },
        { "add", [this, rebuild]
          {
              // Inserting at index 2 keeps the list in time order: beats 0, 8, 14, 20, 44, 52.
              markers.insert (markers.begin() + 2, markerAt (buildUpType, 14));
              rebuild();
          } },
        { "remove", [this, rebuild]
          {
              // Drops the section at index 1, the one the type-change edit turned into a Climax.
              markers.erase (markers.begin() + 1);
              rebuild();
          } },
        { "undo: a new song on the saved score", [this]
          {
              // Restores the score and markers saved before the first edit, then creates the song
              // on them with the last argument false.
              score = savedScore;
              markers = savedMarkers;
              kernel.createMainSong (library, duration, markers, &score, false);
              EXPECT_EQ (kernel.getMainSong()->getTrack().getChannel (0), memory) << "the new song keeps the track's memory";
          } },
        { "open after a shorter piece", [this]
          {
              // A one-section, 4 s song rendered into a throwaway score, then the saved score is
              // opened again with the markers restored by the undo edit.
              Score other;
              kernel.createMainSong (library, 4.0, { markerAt (climaxType, 0) }, &other, false);
              score = savedScore;
              kernel.createMainSong (library, duration, markers, &score, false);
          } },
        { "reshuffle after the open", [reshuffle]
          {
              // After the undo, markers hold the five saved sections, so index 3 is the Build Down
              // at beat 36.
              reshuffle (3);
          } },
    };
}

// True when any score event carries a sample of the event kind with the phrase sub-kind; events
// without a sample are skipped.
bool PieceEdits::hasPhrase() const
{
    return std::any_of (score.events.begin(), score.events.end(), [] (const ScoreEvent& e)
                        {
                            return e.sample != nullptr && e.sample->type == eventSample && e.sample->eventSubType == phraseEvent;
                        });
}

} // namespace orlavo::test
