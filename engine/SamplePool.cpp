/*
 * Assembles the samples an arrangement draws from and the part names a section may use, and picks
 * a name index from the shared rand sequence. collectCandidatePartNames builds a full pool only to
 * read its part names. Calling it therefore also retypes the package's sonic-logo sample.
 */
#include "engine/SamplePool.h"

#include "model/NameTables.h"
#include "model/Random.h"
#include "model/SectionTemplate.h"

#include <algorithm>
#include <limits>

namespace orlavo
{

namespace
{
bool contains (const std::vector<std::string>& names, const std::string& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}
} // namespace

SamplePool collectSamplePool (const Package& package)
{
    // The pool copies the pointers, and the sonic logo comes after every package sample.
    SamplePool pool (package.samples.begin(), package.samples.end());

    if (package.sonicLogo != nullptr)
    {
        package.sonicLogo->type = eventSample;
        package.sonicLogo->eventSubType = sonicSignatureEvent;
        pool.push_back (package.sonicLogo);
    }

    return pool;
}

std::vector<std::string> collectPartNames (const SamplePool& samples)
{
    std::vector<std::string> names;

    // Names are kept in first-seen order by a linear search per name, so the cost grows with the
    // number of names times the number of distinct names.
    for (const auto* sample : samples)
        if (sample != nullptr)
            for (const auto& name : sample->parts)
                if (! contains (names, name))
                    names.push_back (name);

    return names;
}

void collectCandidatePartNames (const Package& package, TimeMarker& marker)
{
    auto all = collectPartNames (collectSamplePool (package));

    // The branches are tried in order, so a Start or Build Down marker with intro names never
    // reaches the climax branch.
    if ((marker.type == startType || marker.type == buildDownType) && ! package.introParts.empty())
    {
        marker.candidatePartNames = package.introParts;
    }
    else if (marker.type == climaxType && ! package.climaxParts.empty())
    {
        marker.candidatePartNames = package.climaxParts;
    }
    else if (all.size() >= 4 && ! package.climaxParts.empty())
    {
        std::vector<std::string> others;

        for (auto& name : all)
            if (! contains (package.climaxParts, name) && ! contains (package.introParts, name))
                others.push_back (name);

        marker.candidatePartNames = std::move (others);
    }
    else
    {
        marker.candidatePartNames = std::move (all);
    }
}

size_t pickPartNameIndex (size_t n)
{
    if (n < 2)
        return 0;

    // For n of 3, 2^32 mod 3 is 1. Only a draw of 0 is repeated, and the remaining 4294967295
    // values split evenly across the three indices.
    const auto count = static_cast<uint32_t> (std::min<size_t> (n, std::numeric_limits<uint32_t>::max()));
    // 2^32 mod n: values below it are drawn again, so that every index has the same share of
    // the 2^32 possible values.
    const uint32_t threshold = (0u - count) % count;
    uint32_t r = 0;

    do
        r = static_cast<uint32_t> (nextRand());
    while (r < threshold);

    return r % count;
}

} // namespace orlavo
