/*
 * Maps section types and cloud-button indices to fixed colours from constant tables. An unknown
 * section type falls back to grey, and button indices wrap around their table.
 */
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

    // The bound follows the table's size, so adding a colour to the table widens the accepted
    // range.
    if (type < 0 || type >= static_cast<int32_t> (std::size (colours)))
        return juce::Colour (0xff808080);

    return juce::Colour (colours[type]);
}

std::pair<juce::Colour, juce::Colour> cloudButtonGradient (int32_t colourIndex) noexcept
{
    static constexpr juce::uint32 pairs[][2] = {
        { 0xff3a22e1, 0xff620c90 },
        { 0xff2594ff, 0xff5533ff },
        { 0xffbd344b, 0xff082440 },
        { 0xff172368, 0xffe249af },
        { 0xffb0325e, 0xfffaa681 },
        { 0xffffec2a, 0xffdd5789 },
        { 0xff21bdb8, 0xff280684 },
    };

    // The remainder takes the sign of the dividend: 9 gives 2, while -3 gives -3 and is then set
    // to 0.
    auto index = colourIndex % static_cast<int32_t> (std::size (pairs));

    if (index < 0)
        index = 0;

    return { juce::Colour (pairs[index][0]), juce::Colour (pairs[index][1]) };
}

} // namespace orlavo
