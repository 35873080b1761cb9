// The debug view lists what the main piece plays in its first section.
#include "ui/DebugView.h"

#include "engine/Arranger.h"
#include "engine/AudioKernel.h"
#include "model/Palette.h"
#include "model/PackagesReader.h"
#include "model/SamplesReader.h"
#include "model/ScorePart.h"
#include "model/TimeMarker.h"
#include "support/ComponentTesting.h"
#include "support/DemoLibrary.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <fstream>

namespace orlavo
{
namespace
{

// A sample with only its name set; every other field keeps its default.
Sample namedSample (const std::string& name)
{
    Sample sample;
    sample.name = name;
    return sample;
}

TEST (DebugViewText, ListsPartThemeLoopsAndEventsOnePerLine)
{
    auto theme = namedSample ("theme_pad.wav");
    auto drums = namedSample ("drums_01.wav");
    auto bass = namedSample ("bass_02.wav");
    // Non-ASCII characters check that the UTF-8 name comes through intact in the text.
    auto riser = namedSample (u8"riser_\u00e9t\u00e9.wav");

    // Each case gives the expected text: a "Part :" line, a "Theme :" line ("no theme found" for a
    // null theme), then one line per non-null loop, then one per non-null event.
    const struct
    {
        const char* name;
        Sample* theme;
        std::vector<Sample*> loops, events;
        juce::String expected;
    } cases[] = {
        { "theme and two loops", &theme, { &drums, &bass }, {}, "Part : intro\nTheme : theme_pad.wav\ndrums_01.wav\nbass_02.wav\n" },
        { "no theme", nullptr, { &drums }, { &riser }, juce::String::fromUTF8 (u8"Part : intro\nTheme : no theme found\ndrums_01.wav\nriser_\u00e9t\u00e9.wav\n") },
        { "empty lists", &theme, {}, {}, "Part : intro\nTheme : theme_pad.wav\n" },
        { "empty entries are skipped", nullptr, { nullptr, &bass }, { nullptr }, "Part : intro\nTheme : no theme found\nbass_02.wav\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScorePart part;
        part.currentPartName = "intro";
        part.theme = c.theme;
        part.loopList = c.loops;
        part.eventList = c.events;
        EXPECT_EQ (describeScorePart (part), c.expected);
    }
}

// Project files and catalogues may hold names of any length; the view lists the first
// debugViewNameLength characters of each, so that its text editor's layout, which grows with the
// square of a word's length, stays as short as for an ordinary name.
TEST (DebugViewText, EveryNameIsCutToItsFirstCharactersWhateverItsLength)
{
    // 100000 copies of é, each two bytes in UTF-8, so 200000 bytes in all.
    std::string accents;

    for (int i = 0; i < 100000; ++i)
        accents += u8"\u00e9";

    const auto limit = static_cast<size_t> (debugViewNameLength);

    // A name as long as the limit is shown whole; a longer one keeps limit characters and gains
    // "...". For two-byte characters, limit characters are 2 * limit bytes.
    const struct
    {
        const char* what;
        std::string name;
        juce::String shown;
    } cases[] = {
        { "as long as the limit", std::string (limit, 'a'), juce::String (std::string (limit, 'a')) },
        { "100,000 characters", std::string (100000, 'x'), juce::String (std::string (limit, 'x')) + "..." },
        { "100,000 two-byte characters", accents, juce::String::fromUTF8 (accents.data(), static_cast<int> (2 * limit)) + "..." },
        { "a character past the limit", std::string (limit + 1, 'b'), juce::String (std::string (limit, 'b')) + "..." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto sample = namedSample (c.name);
        ScorePart part;
        part.currentPartName = c.name;
        part.theme = &sample;
        part.loopList = { &sample };
        part.eventList = { &sample };
        // The same name fills all four lines, so every line is cut the same way.
        EXPECT_EQ (describeScorePart (part), "Part : " + c.shown + "\nTheme : " + c.shown + "\n" + c.shown + "\n" + c.shown + "\n");
    }

    // Bytes that continue no character are cut where no valid character could still reach.
    ScorePart stray;
    // A million 0x80 continuation bytes with no lead byte.
    stray.currentPartName = std::string (1000000, '\x80');
    // The bound grows with the limit, not with the input, so the million bytes must have been cut.
    EXPECT_LE (describeScorePart (stray).getNumBytesAsUTF8(), 4 * limit * 3 + 100);
}

TEST (DebugView, SaysHelloUntilThereIsAPieceAndOutlinesItself)
{
    AudioKernel kernel;

    // Neither a null kernel nor a kernel with no song gives the view anything to list.
    for (auto* source : { static_cast<AudioKernel*> (nullptr), &kernel })
    {
        DebugView view (source);
        view.setSize (300, 120);
        EXPECT_EQ (view.getText(), "Hello world");
        view.update();
        EXPECT_EQ (view.getText(), "Hello world");

        ASSERT_EQ (view.getNumChildComponents(), 1);
        auto* editor = dynamic_cast<juce::TextEditor*> (view.getChildComponent (0));
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (editor->isReadOnly());
        EXPECT_TRUE (editor->isMultiLine());
        EXPECT_TRUE (editor->isVisible());
        // The editor fills the whole view.
        EXPECT_EQ (editor->getBounds(), view.getLocalBounds());

        // The view's own painting: a one-pixel orange outline.
        juce::Image outline (juce::Image::ARGB, 300, 120, true);
        {
            // The Graphics object lives in its own scope, so it is gone before the pixels are
            // read.
            juce::Graphics g (outline);
            view.paint (g);
        }
        EXPECT_EQ (test::pixelAt (outline, 150, 0), debugOutlineColour);
        EXPECT_EQ (test::pixelAt (outline, 299, 60), debugOutlineColour);
        // Row 1 is transparent, so the outline is one pixel thick.
        EXPECT_EQ (test::pixelAt (outline, 150, 1).getAlpha(), 0);
    }
}

TEST (DebugView, UpdateListsTheFirstSectionOfARenderedPiece)
{
    test::DemoLibrary demo { juce::File (ORLAVO_DEMO_UNIVERSES_DIR) };
    const auto& package = *demo.library.getCurrentPackage();

    std::vector<TimeMarker> markers;

    for (const auto& [type, bar] : { std::pair { startType, 0 }, { climaxType, 4 }, { sonicLogoType, 8 } })
    {
        auto marker = makeTimeMarker (type, "");
        marker->scoreTime = { bar, 0, 0.0 };
        marker->usesTheme = true;
        markers.push_back (*marker);
    }

    AudioKernel kernel;
    Score score;
    // 11 bars; at 120 bpm that is 22 seconds.
    kernel.createMainSong (demo.library, 11 * 4 * 60.0 / package.tempo, markers, &score, false);

    auto* song = kernel.getMainSong();
    ASSERT_NE (song, nullptr);
    ASSERT_NE (song->getArranger(), nullptr);
    const auto* arranged = song->getArranger()->getScore();
    ASSERT_NE (arranged, nullptr);
    ASSERT_FALSE (arranged->parts.empty());
    const auto& first = arranged->parts.front();
    ASSERT_FALSE (first.loopList.empty());

    DebugView view (&kernel);
    // The view is made visible so that update writes the text.
    view.setVisible (true);
    view.update();
    const auto text = view.getText();

    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    // The Part and Theme lines, one line per loop and per event, and an empty last token after the
    // closing newline. The count holds only while no list holds a null entry.
    ASSERT_EQ (lines.size(), 2 + static_cast<int> (first.loopList.size() + first.eventList.size()) + 1) << text; // ends in "\n"
    EXPECT_EQ (lines[0], "Part : " + juce::String (first.currentPartName));
    EXPECT_EQ (lines[1], first.theme != nullptr ? "Theme : " + juce::String (first.theme->name) : juce::String ("Theme : no theme found"));
    EXPECT_EQ (lines[2], juce::String (first.loopList.front()->name));
    EXPECT_TRUE (text.endsWith ("\n"));
    EXPECT_EQ (text, describeScorePart (first));
}

// The catalogue reaches the view too: a universe's "introParts" names the first section's part.
// While the view is hidden a render's update lays nothing out; showing the view lists the piece
// of the moment, its long name cut.
TEST (DebugView, AHiddenViewLaysNothingOutAndShowsTheLatestPieceWhenShown)
{
    test::DemoLibrary demo { juce::File (ORLAVO_DEMO_UNIVERSES_DIR) };
    auto& package = demo.package (0);
    // Far longer than the cut length.
    const std::string longName (50000, 'i');
    package.introParts = { longName };

    // A deque keeps earlier scores at fixed addresses as new ones are added, since a song keeps
    // writing into its score.
    std::deque<Score> scores; // a song keeps writing into its score
    const auto arrange = [&] (AudioKernel& kernel, int climaxBar)
    {
        std::vector<TimeMarker> markers;

        for (const auto& [type, bar] : { std::pair { startType, 0 }, { climaxType, climaxBar } })
        {
            auto marker = makeTimeMarker (type, "");
            marker->scoreTime = { bar, 0, 0.0 };
            markers.push_back (*marker);
        }

        // Each call makes a new main song in the kernel, with a fresh score.
        kernel.createMainSong (demo.library, 8 * 4 * 60.0 / package.tempo, markers, &scores.emplace_back(), false);
    };

    AudioKernel kernel;
    arrange (kernel, 4);

    DebugView view (&kernel);
    view.setSize (300, 120);
    // A newly built component starts hidden.
    ASSERT_FALSE (view.isVisible());
    view.update();
    EXPECT_EQ (view.getText(), "Hello world") << "a hidden view sets no text";

    const auto expectedFirstLine = "Part : " + juce::String (longName.substr (0, static_cast<size_t> (debugViewNameLength))) + "...";
    // Becoming visible refreshes the text without a separate call to update.
    view.setVisible (true);
    EXPECT_TRUE (view.getText().startsWith (expectedFirstLine + "\n")) << view.getText().substring (0, 300);
    EXPECT_EQ (view.getText(), describeScorePart (kernel.getMainSong()->getArranger()->getScore()->parts.front()));

    // Hidden again: a new piece leaves the text alone until the view shows once more.
    view.setVisible (false);
    const auto shown = view.getText();
    package.introParts = { "intro" };
    arrange (kernel, 2);
    // An update while hidden leaves the text shown before.
    view.update();
    EXPECT_EQ (view.getText(), shown);
    view.setVisible (true);
    EXPECT_TRUE (view.getText().startsWith ("Part : intro\n")) << view.getText();

    // A visible view follows every update at once.
    package.introParts = { longName };
    arrange (kernel, 4);
    // While visible, the update alone sets the new text.
    view.update();
    EXPECT_TRUE (view.getText().startsWith (expectedFirstLine + "\n"));
}

} // namespace
} // namespace orlavo
