// ui2-: the transport bar with its timeline, sections and waveform, at rest, under the mouse,
// during a body drag and an edge drag, and without a tempo; the section blocks of every type.
#include "SnapshotSheet.h"

#include "model/AssetLibrary.h"
#include "model/SectionSettingsManager.h"
#include "model/SectionTemplate.h"
#include "support/ComponentTesting.h"
#include "tools/common/DemoPiece.h"
#include "ui/timeline/SectionView.h"
#include "ui/timeline/TransportComponent.h"

#include <memory>

namespace orlavo::snapshots
{

namespace
{
constexpr double duration = 60.0;

// The transport bar as the video player shows it, 1440 × 150, over the default project laid
// out for a 60 s video: sections at bars 0, 6, 13, 23 and 28, the brand melody on the third,
// and the waveform of a demo piece.
struct TransportScene
{
    explicit TransportScene (double tempo)
    {
        const int bars[] = { 0, 6, 13, 23, 28 };

        for (int i = 0; i < manager.getSectionCount(); ++i)
            manager.getSection (i)->scoreTime = { bars[i], 0, 0.0 };

        manager.getSection (2)->usesTheme = true;
        manager.setTempo (tempo);
        manager.setDuration (duration);

        transport.setBounds (0, 0, 1440, 150);
        transport.setDuration (duration);
        transport.rebuildSections();

        // As after a render: the waveform first, then the tempo, which shows the sections
        // and brings the waveform above them.
        transport.setWaveformData (piece.data(), piece.size());
        transport.setTempo (tempo);
        transport.setPosition (21.0);
    }

    // x on the transport of a point on its section strip (the slider starts at x 12, the
    // strip 28 pixels down).
    static juce::Point<float> onStrip (float x, float y = 58.0f) { return { 12.0f + x, 28.0f + y }; }

    AssetLibrary library;
    SectionSettingsManager manager { &library };
    TransportComponent transport { nullptr, &manager };
    std::vector<float> piece = makeDemoPiece (duration, 48000.0, 120.0);
};

void writeTransportSnapshots()
{
    {
        TransportScene scene (120.0);
        write (scene.transport, "ui2-transport");
    }

    {
        // The pointer over the third section: both its handles show.
        TransportScene scene (120.0);
        test::TestMouse mouse (scene.transport);
        mouse.enter (TransportScene::onStrip (1000.0f));
        mouse.move (TransportScene::onStrip (1000.0f));
        write (scene.transport, "ui2-transport-hover");
    }

    {
        // The third section's body dragged to the right, not yet past the fourth's start: it
        // shrinks into its dragging look, its handles hidden.
        TransportScene scene (120.0);
        test::TestMouse mouse (scene.transport);
        mouse.enter (TransportScene::onStrip (800.0f));
        mouse.press (TransportScene::onStrip (800.0f));
        mouse.drag (TransportScene::onStrip (805.0f));
        mouse.drag (TransportScene::onStrip (900.0f));
        write (scene.transport, "ui2-transport-body-drag");
        mouse.release (TransportScene::onStrip (900.0f));
    }

    {
        // The fourth section's left edge dragged to the left: the label shows its new start.
        TransportScene scene (120.0);
        const auto edge = static_cast<float> (scene.transport.getSlider().getScoreView().getSectionView (3)->getX());
        test::TestMouse mouse (scene.transport);
        mouse.enter (TransportScene::onStrip (edge + 6.0f));
        mouse.press (TransportScene::onStrip (edge + 6.0f));
        mouse.drag (TransportScene::onStrip (edge + 4.0f));
        mouse.drag (TransportScene::onStrip (edge - 150.0f));
        write (scene.transport, "ui2-transport-edge-drag");
        mouse.release (TransportScene::onStrip (edge - 150.0f));
    }

    {
        // A tempo of 0 (a broken catalogue): no ticks, every section at 0, the last one over
        // the whole strip; drags do nothing.
        TransportScene scene (0.0);
        write (scene.transport, "ui2-transport-tempo-0");

        test::TestMouse mouse (scene.transport);
        mouse.press (TransportScene::onStrip (700.0f));
        mouse.drag (TransportScene::onStrip (705.0f));
        mouse.drag (TransportScene::onStrip (300.0f));
        write (scene.transport, "ui2-transport-tempo-0-drag");
        mouse.release (TransportScene::onStrip (300.0f));
    }
}

// Every section type's block, with and without the brand melody, and a stray type.
void writeSectionSheet()
{
    SnapshotSheet sheet ("Section views", { "plain", "brand melody", "narrow (40 px)" }, 260, 86);

    for (int type = 0; type <= numScorePartTypes; ++type)
    {
        const auto caption = type < numScorePartTypes ? juce::String (sectionTypeName (type)) : juce::String ("stray type 6");
        std::vector<SnapshotSheet::CellPainter> cells;

        for (const auto& [usesTheme, width] : { std::pair { false, 260 }, { true, 260 }, { false, 40 } })
        {
            cells.push_back ([type, usesTheme = usesTheme, width = width] (juce::Graphics& g, juce::Rectangle<int>)
                             {
                                 TimeMarker marker;
                                 marker.type = type;
                                 marker.usesTheme = usesTheme;
                                 SectionView view { nullptr, 0, &marker };
                                 view.setBounds (0, 0, width, 86);
                                 view.paintEntireComponent (g, false);
                             });
        }

        sheet.addRow (caption, std::move (cells));
    }

    write (sheet, "ui2-section-views");
}
} // namespace

void writeTimelineSnapshots()
{
    writeTransportSnapshots();
    writeSectionSheet();
}

} // namespace orlavo::snapshots
