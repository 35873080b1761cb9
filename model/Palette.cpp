#include "model/Palette.h"

namespace orlavo
{

juce::Colour sectionTypeColour (int32_t type) noexcept
{
    static constexpr juce::uint32 colours[] = {
        0xff4e2bde, // Start
        0xff1d9965, // Build Up
        0xffd66f24, // Climax
        0xff119191, // Build Down
        0xffc644a3, // Sonic Logo
        0xffb89a15, // Silence
    };

    if (type < 0 || type >= static_cast<int32_t> (std::size (colours)))
        return juce::Colour (0xff808080);

    return juce::Colour (colours[type]);
}

} // namespace orlavo
