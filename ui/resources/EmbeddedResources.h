#pragma once

// The editor's typefaces, images and icons, compiled into the application. The raw resources
// (OrlavoResources::background_png, OrlavoResources::valid_png, ... with their ...Size counts)
// come from the generated header included here; images are taken through
// juce::ImageCache::getFromMemory so every user shares one decoded copy.
#include "OrlavoResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo
{

// The application's seven text styles: 0 SemiBold 56, 1 SemiBold 40, 2 SemiBold 24,
// 3 SemiBold 18, 4 SemiBold 14, 5 Medium 14, 6 Medium 12 (Inter Display). An index outside 0-6
// is clamped into that range. Each call returns a font of its own; the two typefaces are parsed
// once and released when JUCE shuts down. Message thread.
juce::Font getCustomFont (int index);

// The icon of a section type (0 Start, 1 Build Up, 2 Climax, 3 Build Down, 4 Sonic Logo); an
// empty drawable for any other value, Silence included. A new object for every call. Message
// thread.
std::unique_ptr<juce::Drawable> getPartTypeIcon (int type);

// The transport's white 20 x 20 play and pause icons; a new object for every call.
std::unique_ptr<juce::Drawable> getPlayIcon();
std::unique_ptr<juce::Drawable> getPauseIcon();

} // namespace orlavo
