#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <utility>

namespace orlavo
{

// The application's one palette. Components and look-and-feels use these names, never literal
// colour numbers.
inline const juce::Colour windowBackgroundColour { 0xff0c0d16 };
inline const juce::Colour pageBackgroundColour { 0xff0c0d16 };
inline const juce::Colour backgroundDarkColour { 0xff0c0d16 };
inline const juce::Colour panelColour { 0xff161827 };
inline const juce::Colour transportBackgroundColour { 0xff161827 };
inline const juce::Colour controlColour { 0xff262945 };
inline const juce::Colour controlDarkColour = controlColour.darker (0.5f);
inline const juce::Colour secondaryTextColour { 0xff959abd };
inline const juce::Colour hintTextColour { 0xff959abd };
inline const juce::Colour greyColour { 0xff5f5f5f };
inline const juce::Colour textColour { 0xffffffff };
inline const juce::Colour accentColour { 0xff3339ec };
inline const juce::Colour removeButtonColour { 0xffba2e0b };
inline const juce::Colour playheadColour { 0xffdc0048 };
inline const juce::Colour transparentBlackColour { 0x00000000 };
// The outline of the developer's debug panel over the video.
inline const juce::Colour debugOutlineColour { 0xffffa500 };

// The colour a section of the given type is drawn in; grey for any value outside 0 to 5.
juce::Colour sectionTypeColour (int32_t type) noexcept;

// The two opaque colours of a cloud button's gradient, top-right first. The pair is chosen by the
// index modulo 7; a negative remainder counts as 0.
std::pair<juce::Colour, juce::Colour> cloudButtonGradient (int32_t colourIndex) noexcept;

} // namespace orlavo
