// Feeds arbitrary text to the project-file reader over a small fixed catalogue. A read either
// fails and changes nothing, or gives a project that keeps the document's rules and writes a
// text that reads back to the same text. The count over the text that open makes first never
// refuses what the writer gives for a project within the limits.
#include "model/AssetLibrary.h"
#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/ProjectLimits.h"
#include "model/ProjectTextCount.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

orlavo::AssetLibrary& library()
{
    static orlavo::AssetLibrary instance;
    static const bool filled = []
    {
        instance.setCatalogue (
            orlavo::parsePackages (R"([
                {"id":3,"name":"Calm","brand":"B","tempo":120,"sonicLogo":"logo3.wav","sonicLogoUrl":"","introParts":"intro","climaxParts":"climax"},
                {"id":4,"name":"Bold","brand":"B","tempo":90,"sonicLogo":"logo4.wav","sonicLogoUrl":"","introParts":"","climaxParts":""}])",
                                   nullptr),
            orlavo::parseSamples (R"([
                {"id":1,"name":"a.wav","type":"loop","subType":"drums","package":3,"isTheme":1,"gain":0},
                {"id":2,"name":"b.wav","type":"loop","subType":"chords","package":3,"isTheme":0,"gain":0},
                {"id":3,"name":"c.wav","type":"event","subType":"crash","package":3,"isTheme":0,"gain":0},
                {"id":3,"name":"d.wav","type":"event","subType":"fill","package":3,"isTheme":0,"gain":0},
                {"id":7,"name":"e.wav","type":"loop","subType":"melody","package":4,"isTheme":0,"gain":0}])",
                                  nullptr));
        return true;
    }();
    (void) filled;
    return instance;
}

// The document's rules after a successful read.
void checkRules (const orlavo::Project& project)
{
    for (size_t i = 1; i < project.sections.size(); ++i)
        require (orlavo::totalBeats (project.sections[i - 1]->scoreTime) <= orlavo::totalBeats (project.sections[i]->scoreTime));

    for (const auto& marker : project.sections)
        require (orlavo::totalBeats (marker->scoreTime) >= 0.0);

    require (project.score.parts.size() <= project.sections.size());

    for (const auto& event : project.score.events)
        require (event.sample != nullptr);

    for (const auto& part : project.score.parts)
    {
        for (const auto* sample : part.loopList)
            require (sample != nullptr);

        for (const auto* sample : part.eventList)
            require (sample != nullptr);

        require (! part.isLastPart);
    }
}

std::string textWithoutAddress (const orlavo::Project& project)
{
    auto json = project.toJson();
    json.erase ("videoUrl");
    return orlavo::toCompactText (json);
}
} // namespace

// libFuzzer's entry point, which it declares nowhere for us.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orlavo;

    auto& assets = library();
    assets.setCurrentPackage (assets.findPackageById (3));

    static const auto limits = projectLimits();
    (void) countProjectText (std::string_view (reinterpret_cast<const char*> (data), size), limits);

    const auto json = nlohmann::json::parse (data, data + size, nullptr, false);

    if (json.is_discarded())
        return 0;

    Project project;
    const auto before = toCompactText (project.toJson());

    if (! project.loadFromJson (json, assets).wasOk())
    {
        require (toCompactText (project.toJson()) == before);
        require (assets.getCurrentPackage() == assets.findPackageById (3));
        return 0;
    }

    checkRules (project);

    // Whatever the writer gives within the limits passes the count that open makes first.
    if (checkProjectLimits (project, limits).wasOk())
        require (countProjectText (toCompactText (project.toJson()), limits).wasOk());

    // Writing and reading again is stable (the address may be normalised once by juce::URL).
    const auto written = textWithoutAddress (project);
    Project again;
    require (again.loadFromJson (project.toJson(), assets).wasOk());
    require (textWithoutAddress (again) == written);

    Project copy;
    copy = again;
    require (textWithoutAddress (copy) == written);
    return 0;
}
