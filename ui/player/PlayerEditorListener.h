#pragma once

#include "engine/TrackChange.h"
#include "model/TimeMarker.h"

#include <cstddef>
#include <string>

namespace orlavo
{

// What the player's edits ask of the views around them. The player page implements it by
// forwarding to its video player; tests record the calls. Message thread only.
class PlayerEditorListener
{
public:
    virtual ~PlayerEditorListener() = default;

    // The video pauses where it is (the music has already been stopped).
    virtual void pauseVideo() = 0;

    // The length of the loaded video in seconds, 0 without one.
    virtual double getVideoDuration() = 0;

    // The media selector shows this audio universe's name.
    virtual void packageNameChanged (const std::string& name) = 0;

    // The marker list changed: the section views must be made again.
    virtual void sectionsRebuilt() = 0;

    // The section view of this marker (still in the project) must be laid out again.
    virtual void sectionChanged (const TimeMarker* marker) = 0;

    // Every section view must be laid out and repainted again.
    virtual void allSectionsChanged() = 0;

    // The timeline takes this tempo (beats per minute) and places the sections again.
    virtual void tempoChanged (double tempo) = 0;

    // The main piece was rendered again as the change says: the waveform under the sections reads
    // the main song's track again where it changed (and shows nothing for a piece of length 0).
    virtual void waveformChanged (const TrackChange& change) = 0;
};

} // namespace orlavo
