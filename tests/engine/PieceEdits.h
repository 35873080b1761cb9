#pragma once

#include "engine/AudioKernel.h"
#include "model/AssetLibrary.h"
#include "model/Score.h"
#include "model/TimeMarker.h"

#include <functional>
#include <vector>

namespace orlavo::test
{

// A piece of 30 s (60 beats at the test catalogue's 120 beats per minute) in five sections, the
// Climax with the brand melody, rendered as the kernel's main song with a phrase event in its
// score (whose start moves at every schedule), and the edits the player page makes, in a row,
// each from the last one's result: reshuffle, brand melody off and on, type change, move, add,
// remove, undo (a new song on the saved score), open after a shorter piece, and a reshuffle
// after the open. The kernel and the library must outlive it.
class PieceEdits
{
public:
    static constexpr double duration = 30.0;
    static constexpr double tempo = 120.0;

    PieceEdits (AudioKernel& kernel, const AssetLibrary& library);

    // False when no arrangement with a phrase event came up (the edits are then not worth running).
    bool hasPhrase() const;

    struct Edit
    {
        const char* name;
        std::function<void()> apply;
    };

    Score score;
    std::vector<TimeMarker> markers;
    std::vector<Edit> edits;

private:
    AudioKernel& kernel;
    const AssetLibrary& library;
    Score savedScore;
    std::vector<TimeMarker> savedMarkers;
    const float* memory = nullptr; // where the first render put channel 0
};

} // namespace orlavo::test
