#pragma once

#include "model/Sample.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlavo
{

// One audio universe of the catalogue. A plain value: the library copies it into its list.
// The sample pointers never own (see Sample); sonicLogo is always set for packages read from
// the catalogue.
struct Package
{
    int32_t id = 0;
    std::string name;
    std::string brand;
    int32_t tempo = 0; // beats per minute
    Sample* sonicLogo = nullptr;
    std::vector<std::string> introParts; // part names of "Start" and "Build Down" sections
    std::vector<std::string> climaxParts; // part names of "Climax" sections
    std::vector<Sample*> samples; // in sample-list order; the sonic logo is not among them
};

} // namespace orlavo
