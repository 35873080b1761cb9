#pragma once

#include "model/Package.h"
#include "model/Sample.h"
#include "model/TimeMarker.h"

#include <string>
#include <vector>

namespace orlavo
{

// The samples an arrangement chooses from. The pointers never own: samples belong to the
// asset library.
using SamplePool = std::vector<Sample*>;

// The package's samples followed by its sonic logo. The shared sonic-logo sample is turned into
// a sonicSignature event in place, so from the first pool on it is an event for everyone.
// Message thread only (it changes a shared catalogue record).
SamplePool collectSamplePool (const Package& package);

// Every name of the samples' part lists, each once, in order of first appearance.
std::vector<std::string> collectPartNames (const SamplePool& samples);

// Replaces the marker's candidate part names: the package's intro names for "Start" and
// "Build Down", its climax names for "Climax", otherwise the names of the samples that are
// neither intro nor climax names (when there are at least 4 names and climax names exist), or
// else every name of the samples. Message thread only (it builds a pool).
void collectCandidatePartNames (const Package& package, TimeMarker& marker);

// Picks one of n names from the rand sequence: values below 2^32 mod n are drawn again, then
// the index is the value mod n. Fewer than 2 names give 0 without a draw.
size_t pickPartNameIndex (size_t n);

} // namespace orlavo
