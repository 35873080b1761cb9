#include "model/SectionTemplate.h"

#include "model/Random.h"

#include <stdexcept>

namespace orlavo
{

std::vector<SectionTemplate> makeSectionTemplates()
{
    nextRand(); // the first start-up draw is dropped
    const auto climaxLoops = 5 + nextRand() % 4;

    return {
        { "Start", 3, 3, 3, 1, 1, 1 },
        { "Build Up", 5, 5, 5, 2, 2, 2 },
        { "Climax", 5, 8, climaxLoops, 2, 2, 2 },
        { "Build Down", 3, 3, 3, 2, 2, 2 },
        { "Sonic Logo", 0, 0, 0, 2, 2, 2 },
        { "Silence", 0, 0, 0, 2, 2, 2 },
    };
}

namespace
{
// Built during static initialisation, before main, so the start-up draw comes first in
// the rand sequence.
std::vector<SectionTemplate> templates = makeSectionTemplates();
} // namespace

std::vector<SectionTemplate>& sectionTemplates()
{
    return templates;
}

int32_t sectionTypeIndex (const std::string& name) noexcept
{
    for (size_t i = 0; i < templates.size(); ++i)
        if (templates[i].name == name)
            return static_cast<int32_t> (i);

    return startType;
}

std::string sectionTypeName (int32_t index)
{
    return sectionTemplateAt (index).name;
}

SectionTemplate& sectionTemplateAt (int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t> (templates.size()))
        throw std::out_of_range ("section type " + std::to_string (index));

    return templates[static_cast<size_t> (index)];
}

} // namespace orlavo
