/*
 * Serves the embedded fonts and icons. getCustomFont maps a style index to one of two typefaces
 * kept in a singleton that JUCE deletes at shutdown. The icon functions decode a fresh drawable
 * from the compiled data on each call.
 */
#include "ui/resources/EmbeddedResources.h"

#include <array>

namespace orlavo
{

namespace
{
// The two typefaces, parsed from the embedded font data on first use. JUCE deletes this
// object when it shuts down: a function-local static would outlive JUCE's own caches and
// leave their glyph objects behind at exit.
class EmbeddedTypefaces final : public juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces()
        : semiBold (juce::Typeface::createSystemTypefaceFor (OrlavoResources::InterDisplaySemiBold_ttf,
                                                             static_cast<size_t> (OrlavoResources::InterDisplaySemiBold_ttfSize))),
          medium (juce::Typeface::createSystemTypefaceFor (OrlavoResources::InterDisplayMedium_ttf,
                                                           static_cast<size_t> (OrlavoResources::InterDisplayMedium_ttfSize)))
    {
    }

    ~EmbeddedTypefaces() override
    {
        // Clears the singleton's pointer so a later getInstance builds a new object instead of
        // returning this deleted one.
        clearSingletonInstance();
    }

    const juce::Typeface::Ptr semiBold;
    const juce::Typeface::Ptr medium;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedTypefaces)
    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypefaces)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

std::unique_ptr<juce::Drawable> drawableFrom (const char* data, int size)
{
    // The generated sizes are int; createFromImageData takes size_t.
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}
} // namespace

juce::Font getCustomFont (int index)
{
    static constexpr std::array<float, 7> heights { 56.0f, 40.0f, 24.0f, 18.0f, 14.0f, 14.0f, 12.0f };
    // Index 9 becomes 6 (Medium 12), and index −1 becomes 0 (SemiBold 56).
    const auto clamped = juce::jlimit (0, static_cast<int> (heights.size()) - 1, index);

    // The first call parses both fonts; later calls reuse them.
    auto* typefaces = EmbeddedTypefaces::getInstance();
    // Indices 0 to 4 use SemiBold, 5 and 6 Medium.
    juce::Font font (clamped <= 4 ? typefaces->semiBold : typefaces->medium);
    font.setHeight (heights[static_cast<size_t> (clamped)]);
    return font;
}

std::unique_ptr<juce::Drawable> getPartTypeIcon (int type)
{
    switch (type)
    {
        case 0: return drawableFrom (OrlavoResources::preset_start_svg, OrlavoResources::preset_start_svgSize);
        case 1: return drawableFrom (OrlavoResources::preset_build_up_svg, OrlavoResources::preset_build_up_svgSize);
        case 2: return drawableFrom (OrlavoResources::preset_climax_svg, OrlavoResources::preset_climax_svgSize);
        case 3: return drawableFrom (OrlavoResources::preset_build_down_svg, OrlavoResources::preset_build_down_svgSize);
        case 4: return drawableFrom (OrlavoResources::preset_sonic_logo_svg, OrlavoResources::preset_sonic_logo_svgSize);
        // Any other value, negative included, falls to the blank image.
        default: return drawableFrom (OrlavoResources::blank_svg, OrlavoResources::blank_svgSize);
    }
}

// Each call decodes the data again, so the caller owns the returned drawable alone.
std::unique_ptr<juce::Drawable> getPlayIcon()
{
    return drawableFrom (OrlavoResources::play_svg, OrlavoResources::play_svgSize);
}

std::unique_ptr<juce::Drawable> getPauseIcon()
{
    return drawableFrom (OrlavoResources::pause_svg, OrlavoResources::pause_svgSize);
}

} // namespace orlavo
