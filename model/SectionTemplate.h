#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orlavo
{

// The section type, an index into sectionTemplates and the key of sectionTypeColour.
using ScorePartType = int32_t;

enum ScorePartTypes : ScorePartType
{
    startType = 0,
    buildUpType = 1,
    climaxType = 2,
    buildDownType = 3,
    sonicLogoType = 4,
    silenceType = 5,
    numScorePartTypes = 6
};

// Per section type: its display name and the ranges of loops and events it receives,
// with the counts last drawn.
struct SectionTemplate
{
    std::string name;
    int32_t loopCountMin = 0;
    int32_t loopCountMax = 0;
    int32_t loopCount = 0;
    int32_t eventCountMin = 0;
    int32_t eventCountMax = 0;
    int32_t eventCount = 0;
};

// Builds the six records; takes two values from the rand source for Climax's starting count
// (the first is dropped, the second r gives 5 + r mod 4).
std::vector<SectionTemplate> makeSectionTemplates();

// The process-wide table, built before the application starts. Read and written on the
// message thread only.
std::vector<SectionTemplate>& sectionTemplates();

// Index of the first record named exactly so; 0 ("Start") for any other text.
int32_t sectionTypeIndex (const std::string& name) noexcept;

// The record's name; throws std::out_of_range outside 0 to 5.
std::string sectionTypeName (int32_t index);

// The record itself; throws std::out_of_range outside 0 to 5.
SectionTemplate& sectionTemplateAt (int32_t index);

} // namespace orlavo
