#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orlavo
{

// Writes the demo audio universes that the local backend serves:
//   <out>/catalogue.json          {"packages":[...],"samples":[...]} in the asset catalogue format,
//                                 with "sampleUrl"/"sonicLogoUrl" relative to the server root
//   <out>/files/<package id>/...  the samples of each universe (WAV, a few MP3)
//   <out>/files/<logo>            each universe's sonic logo (it belongs to no package folder)
// Every universe is synthesised here, tempo-locked in its own key; the same build writes the
// same files every time.
struct GeneratorOptions
{
    std::string outputDir;
    std::string ffmpeg = "ffmpeg"; // converts the samples that are published as MP3
};

// Generates everything into outputDir, replacing what was there. False with a message on
// failure (nothing half-written is left at outputDir).
bool generateUniverses (const GeneratorOptions& options, std::string& error);

} // namespace orlavo
