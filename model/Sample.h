#pragma once

#include "model/ScoreTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlavo
{

// The loudest gain a sample plays with, in decibels. Catalogue gains are a mixing trim of a few
// decibels; +24 dB already lifts a full-scale file sixteen times over full scale, so a larger
// gain can only be a mistake (and +1000 dB would overflow every sample to infinity). The reader
// lowers a larger gain to this with a diagnostic line, and the renderer never applies more.
// Gains below 0 need no bound: the quietest only make the sample silent.
constexpr float maxSampleGainDecibels = 24.0f;

// One downloadable audio file of the catalogue: a loop or a one-off event.
//
// Ownership: every Sample is owned by exactly one catalogue reader object (SamplesReader for
// the samples, PackagesReader for the sonic logos) through a std::unique_ptr, and the asset
// library keeps every reader it was ever given until it is destroyed. Everything else (packages,
// scores, parts, the engine) holds plain, non-owning pointers, which therefore stay valid for
// the library's whole life, whatever happens to the package list.
struct Sample
{
    int32_t id = -1;
    std::string sampleUrl;
    // A plain file name (isPlainFileName): the readers leave out any sample whose name could reach
    // outside the asset folder. Only a package's sonic logo may have an empty name (its catalogue
    // name was missing or unsafe); no path may be built from an empty name.
    std::string name;
    std::string localPath; // set once the file is on disk
    int32_t type = 0; // value from sampleTypes(); 0 when unknown
    int32_t eventSubType = 0; // value from eventTypes() when type is an event
    int32_t loopSubType = 0; // value from trackTypes() when type is a loop
    std::vector<std::string> instruments;
    uint64_t length = 0; // frames of sound in the file (an MP3's without its encoder's gap); set once the file is on disk
    double fileRate = 0.0; // Hz; set once the file is on disk
    float gain = 0.0f; // decibels, at most maxSampleGainDecibels when read from a catalogue
    bool mute = false;
    int32_t package = -1; // id of the package the sample belongs to
    std::vector<std::string> parts; // part names it may be used in; empty means any part
    ScoreTime loopIn;
    ScoreTime loopOut; // position 0 means the end of the file
    ScoreTime riserPoint; // position 0 means none
    std::vector<int64_t> transients; // onset offsets in frames
    bool isTheme = false;
};

} // namespace orlavo
