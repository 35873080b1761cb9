#pragma once

#include "model/AssetLibrary.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orlavo::testcatalogue
{

// One sample description as the catalogue sends it.
inline nlohmann::json sample (int id, int package, const std::string& name, const std::string& type = "loop",
                              const std::string& subType = "drums", const std::string& riserPoint = "")
{
    return { { "id", id }, { "name", name }, { "type", type }, { "subType", subType }, { "package", package }, { "loopIn", "" }, { "loopOut", "" }, { "gain", 0 }, { "parts", "" }, { "instruments", "" }, { "riserPoint", riserPoint }, { "isTheme", 0 }, { "transients", "" }, { "sampleUrl", "" } };
}

inline nlohmann::json package (int id, const std::string& name, int tempo = 120)
{
    return { { "id", id }, { "name", name }, { "brand", "Brand" }, { "tempo", tempo }, { "sonicLogo", "logo" + std::to_string (id) + ".wav" }, { "sonicLogoUrl", "" }, { "introParts", "intro" }, { "climaxParts", "climax" } };
}

// Fills a library through the real readers; no package is current afterwards.
inline void fill (AssetLibrary& library, const std::vector<nlohmann::json>& packages, const std::vector<nlohmann::json>& samples)
{
    library.setCatalogue (parsePackages (nlohmann::json (packages).dump(), nullptr),
                          parseSamples (nlohmann::json (samples).dump(), nullptr));
}

// Packages 3 ("Calm") and 4 ("Bold"); package 3 holds samples 1 to 4 (two loops, two events),
// package 4 holds sample 7, and sample 5 belongs to no package. The bass loop's riser point is a
// bar, the riser's two beats. Package 3 is made current.
inline void fillStandard (AssetLibrary& library)
{
    fill (library,
          { package (3, "Calm"), package (4, "Bold") },
          { sample (1, 3, "drums1.wav"), sample (2, 3, "bass2.wav", "loop", "bassLine", "1.0"),
            sample (3, 3, "crash3.wav", "event", "crash"), sample (4, 3, "riser4.wav", "event", "riser", "0.2"),
            sample (5, 99, "stray5.wav"), sample (7, 4, "drums7.wav") });
    library.setCurrentPackage (library.findPackageById (3));
}

} // namespace orlavo::testcatalogue
