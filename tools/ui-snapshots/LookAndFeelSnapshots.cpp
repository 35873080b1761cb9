// ui1-: the look-and-feels' controls in every state, the popup menus, alert boxes, the icons,
// the font styles, the embedded images and the debug view.
#include "SnapshotSheet.h"

#include "backend/Alert.h"
#include "model/Palette.h"
#include "model/ScorePart.h"
#include "ResourceImages.h"
#include "support/ComponentTesting.h"
#include "ui/DebugView.h"
#include "ui/lookandfeel/CloudButtonLookAndFeel.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/lookandfeel/MediaButtonLookAndFeel.h"
#include "ui/lookandfeel/MenuBarLookAndFeel.h"
#include "ui/lookandfeel/PlayButtonLookAndFeel.h"
#include "ui/lookandfeel/PresetComboBoxLookAndFeel.h"
#include "ui/lookandfeel/SearchBarLookAndFeel.h"
#include "ui/lookandfeel/StopButtonLookAndFeel.h"
#include "ui/lookandfeel/TimelineSliderLookAndFeel.h"
#include "ui/resources/EmbeddedResources.h"

#include <iostream>
#include <string>
#include <vector>

namespace orlavo::snapshots
{

namespace
{
using Cell = SnapshotSheet::CellPainter;

// The five states of the controls sheet, in column order.
struct State
{
    // Passed as the mouse-over flag to each look-and-feel draw call that takes one.
    bool highlighted;
    // Passed as the pressed flag; the combo box rows use it as isButtonDown and the menu bar row
    // as part of isMenuOpen.
    bool down;
    // Applied with setEnabled before a cell is painted and reset to true afterwards, so only the
    // disabled column paints a disabled control.
    bool enabled;
    // Each row gives "on" its own meaning through its prepare or paint step: toggle state, the
    // "Sonic Logo" item, playing, menu open, or the first popup item.
    bool on;
};

// The order must match the five column titles given to the SnapshotSheet in writeControlsSheet; an
// entry added here adds a cell to every row but no title.
const State states[] = {
    { false, false, true, false }, // normal
    { true, false, true, false }, // hover
    { true, true, true, false }, // pressed
    { false, false, false, false }, // disabled
    { false, false, true, true }, // on
};

// One row: the same control painted in each state. `prepare` puts the control into the
// state before `paint` draws it at its size.
template <typename Control>
std::vector<Cell> stateCells (Control& control, std::function<void (Control&, const State&)> prepare,
                              std::function<void (juce::Graphics&, Control&, const State&)> paint)
{
    // One cell per entry of states, so every row of the controls sheet has five cells.
    std::vector<Cell> cells;

    for (const auto& state : states)
    {
        // The control is captured by reference and prepare and paint by value. The cells stay
        // valid only while the control lives, which holds because writeControlsSheet calls write
        // before its controls go out of scope.
        cells.push_back ([&control, prepare, paint, state] (juce::Graphics& g, juce::Rectangle<int>)
                         {
                             // Enabled is set before prepare so that both prepare and paint see
                             // it. It is reset to true afterwards because some controls serve more
                             // than one row (transportButton, slider, rowHost) and the next cell
                             // must start enabled.
                             control.setEnabled (state.enabled);
                             prepare (control, state);
                             paint (g, control, state);
                             control.setEnabled (true);
                         });
    }

    return cells;
}

// Only the text and ID are set; every other field keeps its default (enabled, no image, no
// submenu).
juce::PopupMenu::Item menuItem (int id, const juce::String& text)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    return item;
}

// A separator with no text and ID 0.
juce::PopupMenu::Item separator()
{
    juce::PopupMenu::Item item;
    item.isSeparator = true;
    return item;
}

// The look-and-feels are never attached to the controls; each row's paint callback calls one of
// them directly, so the row decides which look draws the control. Several controls serve more than
// one row: transportButton for play and stop, slider for both slider rows, rowHost for both popup
// rows.
void writeControlsSheet()
{
    CustomLookAndFeel custom;
    MediaButtonLookAndFeel media;
    PlayButtonLookAndFeel play;
    StopButtonLookAndFeel stop;
    PresetComboBoxLookAndFeel preset;
    CloudButtonLookAndFeel cloud;
    SearchBarLookAndFeel search;
    TimelineSliderLookAndFeel timeline;
    MenuBarLookAndFeel menuBarLook;

    juce::TextButton textButton ("Save");
    textButton.setSize (120, 40);
    juce::ToggleButton toggle ("Add Brand Melody");
    toggle.setSize (200, 30);
    juce::DrawableButton exportButton ("Export", juce::DrawableButton::ImageOnButtonBackground);
    exportButton.setSize (150, 40);
    const auto exportIcon = juce::Drawable::createFromImageData (OrlavoResources::export_white_png,
                                                                 static_cast<size_t> (OrlavoResources::export_white_pngSize));
    exportButton.setImages (exportIcon.get());
    juce::DrawableButton removeButton ("Remove", juce::DrawableButton::ImageOnButtonBackground);
    removeButton.setSize (150, 40);
    // The button keeps its own background colour, which the "own colour" row shows
    // drawDrawableButton using instead of the look's.
    removeButton.setColour (juce::DrawableButton::backgroundColourId, removeButtonColour);
    juce::TextButton mediaButton ("a_video_with_a_rather_long_file_name.mp4");
    mediaButton.setSize (220, 40);
    juce::DrawableButton transportButton ("Play", juce::DrawableButton::ImageOnButtonBackground);
    transportButton.setSize (48, 40);
    juce::ComboBox combo;
    combo.setSize (200, 40);
    juce::ComboBox presetCombo;
    presetCombo.setSize (200, 40);

    // Both boxes get the six section names with IDs starting at 1 and show index 2, "Climax",
    // until a cell's prepare step selects another item.
    for (auto* box : { &combo, &presetCombo })
    {
        box->addItemList ({ "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" }, 1);
        box->setSelectedItemIndex (2, juce::dontSendNotification);
    }

    juce::TextButton cloudButton ("Neon Drive");
    cloudButton.setSize (160, 40);
    juce::TextEditor searchField;
    searchField.setSize (260, 40);
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (300, 48);
    slider.setRange (0.0, 600.25);
    slider.setValue (65.5);
    // Has no model; it serves only as the component argument of the menu-bar draw calls.
    juce::MenuBarComponent menuBar;

    // Returns a paint callback bound to the given look: the button background with an empty
    // colour, then the text, both with the state's highlighted and down flags. The look is
    // captured by reference and outlives the cells because all of them are locals of this
    // function.
    const auto button = [] (juce::LookAndFeel_V4& look)
    {
        return [&look] (juce::Graphics& g, juce::TextButton& b, const State& s)
        {
            look.drawButtonBackground (g, b, {}, s.highlighted, s.down);
            look.drawButtonText (g, b, s.highlighted, s.down);
        };
    };
    // Generic, so it works as the prepare step for text, toggle and drawable buttons alike; it
    // sets the toggle state from "on" without notifying listeners.
    const auto toggled = [] (auto& control, const State& s)
    {
        control.setToggleState (s.on, juce::dontSendNotification);
    };
    // Used where the control has nothing to prepare, either because the paint step reads the state
    // itself or because "on" means nothing for that control.
    const auto nothing = [] (auto&, const State&) {};

    SnapshotSheet sheet ("Controls", { "normal", "hover", "pressed", "disabled", "on" }, 310, 56);
    sheet.addRow ("Text button", stateCells<juce::TextButton> (textButton, toggled, button (custom)));
    sheet.addRow ("Toggle switch", stateCells<juce::ToggleButton> (toggle, toggled, [&] (juce::Graphics& g, juce::ToggleButton& b, const State& s)
                                                                   {
                                                                       custom.drawToggleButton (g, b, s.highlighted, s.down);
                                                                   }));

    const auto drawable = [&] (juce::Graphics& g, juce::DrawableButton& b, const State& s)
    {
        custom.drawDrawableButton (g, b, s.highlighted, s.down);
    };
    sheet.addRow ("Drawable button, icon", stateCells<juce::DrawableButton> (exportButton, toggled, drawable));
    sheet.addRow ("Drawable button, own colour", stateCells<juce::DrawableButton> (removeButton, toggled, drawable));
    // The media look paints an ordinary text button; with nothing as the prepare step, the "on"
    // column matches the normal one.
    sheet.addRow ("Media button (text cut)", stateCells<juce::TextButton> (mediaButton, nothing, button (media)));
    sheet.addRow ("Play button (on: playing)", stateCells<juce::DrawableButton> (transportButton, nothing, [&] (juce::Graphics& g, juce::DrawableButton& b, const State& s)
                                                                                 {
                                                                                     // The playing form is a field of the shared look
                                                                                     // rather than of the button, so it is set on each
                                                                                     // cell just before drawing.
                                                                                     play.isPlaying = s.on;
                                                                                     play.drawDrawableButton (g, b, s.highlighted, s.down);
                                                                                 }));
    // The same button as the play row. With nothing as the prepare step and no use of s.on, the
    // "on" column shows the plain stop button.
    sheet.addRow ("Stop button", stateCells<juce::DrawableButton> (transportButton, nothing, [&] (juce::Graphics& g, juce::DrawableButton& b, const State& s)
                                                                   {
                                                                       stop.drawDrawableButton (g, b, s.highlighted, s.down);
                                                                   }));

    const auto comboPaint = [] (juce::LookAndFeel_V4& look)
    {
        return [&look] (juce::Graphics& g, juce::ComboBox& box, const State& s)
        {
            // Only the pressed flag reaches drawComboBox; the button area spans the whole box,
            // from 0,0 to its width and height.
            look.drawComboBox (g, box.getWidth(), box.getHeight(), s.down, 0, 0, box.getWidth(), box.getHeight(), box);
        };
    };
    const auto selectOnState = [] (juce::ComboBox& box, const State& s)
    {
        // "on" selects index 4, "Sonic Logo", and every other state selects index 2 again, so no
        // cell inherits the previous cell's selection.
        box.setSelectedItemIndex (s.on ? 4 : 2, juce::dontSendNotification);
    };
    sheet.addRow ("Combo box (on: Sonic Logo)", stateCells<juce::ComboBox> (combo, selectOnState, comboPaint (custom)));
    sheet.addRow ("Section-type combo box", stateCells<juce::ComboBox> (presetCombo, selectOnState, comboPaint (preset)));
    sheet.addRow ("Cloud button (on: selected)", stateCells<juce::TextButton> (cloudButton, toggled, [&] (juce::Graphics& g, juce::TextButton& b, const State& s)
                                                                               {
                                                                                   // The cloud button paints its own background; a plain fill stands in.
                                                                                   g.setColour (sectionTypeColour (0));
                                                                                   g.fillRoundedRectangle (b.getLocalBounds().toFloat(), 20.0f);
                                                                                   // Only the text comes from the cloud look; the fill
                                                                                   // above stands in for the background it would paint.
                                                                                   cloud.drawButtonText (g, b, s.highlighted, s.down);
                                                                               }));
    // Only the enabled flag changes between cells here. The editor is empty, so the cells show the
    // background and outline alone.
    sheet.addRow ("Search field", stateCells<juce::TextEditor> (searchField, nothing, [&] (juce::Graphics& g, juce::TextEditor& e, const State&)
                                                                {
                                                                    search.fillTextEditorBackground (g, e.getWidth(), e.getHeight(), e);
                                                                    search.drawTextEditorOutline (g, e.getWidth(), e.getHeight(), e);
                                                                }));

    const auto sliderPaint = [] (juce::LookAndFeel_V4& look)
    {
        return [&look] (juce::Graphics& g, juce::Slider& s, const State&)
        {
            // The value's pixel position along the slider. With the range 0 to 600.25 and the
            // value 65.5 it lies about 11 % of the way along the 300-pixel slider.
            const auto position = static_cast<float> (s.getPositionOfValue (s.getValue()));
            // The minimum and maximum positions matter only for two-value sliders; a linear
            // horizontal slider draws from the single position.
            look.drawLinearSlider (g, 0, 0, s.getWidth(), s.getHeight(), position, 0.0f, 0.0f, juce::Slider::LinearHorizontal, s);
        };
    };
    sheet.addRow ("Slider", stateCells<juce::Slider> (slider, nothing, sliderPaint (custom)));
    sheet.addRow ("Timeline slider (labels only)", stateCells<juce::Slider> (slider, nothing, sliderPaint (timeline)));
    sheet.addRow ("Menu bar item (on: open)", stateCells<juce::MenuBarComponent> (menuBar, nothing, [&] (juce::Graphics& g, juce::MenuBarComponent& bar, const State& s)
                                                                                  {
                                                                                      // Drawn at a fixed 120 x 32 background with one 60 x
                                                                                      // 32 item, index 0 "File", whatever the cell size.
                                                                                      // The menu counts as open when the state is "on" or
                                                                                      // pressed, and the mouse is over both the item and
                                                                                      // the bar when highlighted.
                                                                                      custom.drawMenuBarBackground (g, 120, 32, s.highlighted, bar);
                                                                                      custom.drawMenuBarItem (g, 60, 32, 0, "File", s.highlighted, s.on || s.down, s.highlighted, bar);
                                                                                  }));

    const auto popupRow = [] (juce::LookAndFeel_V4& look, int height)
    {
        return [&look, height] (juce::Graphics& g, juce::Component&, const State& s)
        {
            // The "on" column draws an item with ID 1 and the text "First item", the others ID 3
            // and "Open Project", as the row caption "on: first" announces.
            auto item = menuItem (s.on ? 1 : 3, s.on ? "First item" : "Open Project");
            item.isEnabled = s.enabled;

            // The pressed column marks the item as followed by a break, the "pressed: last" of the
            // row caption; how that looks is up to the look.
            if (s.down)
                item.shouldBreakAfter = true;

            // Each row is 200 pixels wide with the given height: 40 for the application look, 30
            // for the menu-bar look.
            look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, height }, s.highlighted, item, {});
        };
    };
    // A placeholder so stateCells has something to enable and disable; the popup rows take their
    // enabled state from item.isEnabled instead.
    juce::Component rowHost;
    sheet.addRow ("Popup row (pressed: last, on: first)", stateCells<juce::Component> (rowHost, nothing, popupRow (custom, 40)));
    sheet.addRow ("Menu-bar menu row", stateCells<juce::Component> (rowHost, nothing, popupRow (menuBarLook, 30)));

    write (sheet, "ui1-controls");
}

// A whole menu drawn as the framework lays it out: the background, then each row at its
// ideal height.
juce::Image drawMenu (juce::LookAndFeel_V4& look, const std::vector<juce::PopupMenu::Item>& items)
{
    // Each row's ideal height is kept so the drawing loop lays the rows out exactly as they were
    // measured.
    std::vector<int> heights;
    int width = 160;
    int height = 0;

    for (const auto& item : items)
    {
        // Starting values handed to the look, which may overwrite them; 20 is the standard item
        // height passed alongside.
        int idealWidth = 160;
        int idealHeight = 20;
        look.getIdealPopupMenuItemSize (item.text, item.isSeparator, 20, idealWidth, idealHeight);
        // Every row is drawn at the widest ideal width, never less than 160.
        width = juce::jmax (width, idealWidth);
        heights.push_back (idealHeight);
        height += idealHeight;
    }

    // A 4-pixel transparent margin on each side, with the origin moved inside it. For example, six
    // rows of 40 pixels give a height of 240 and an image 248 pixels tall.
    juce::Image image (juce::Image::ARGB, width + 8, height + 8, true);
    juce::Graphics g (image);
    g.setOrigin ({ 4, 4 });
    look.drawPopupMenuBackground (g, width, height);
    int y = 0;

    for (size_t index = 0; index < items.size(); ++index)
    {
        // index == 1 highlights the second row, as the sheet title says.
        look.drawPopupMenuItemWithOptions (g, { 0, y, width, heights[index] }, index == 1, items[index], {});
        y += heights[index];
    }

    return image;
}

void writeMenus()
{
    CustomLookAndFeel custom;
    MenuBarLookAndFeel menuBarLook;

    std::vector<juce::PopupMenu::Item> typeItems;
    const char* names[] = { "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" };

    // Six items with IDs 1 to 6, each with its part-type icon; only the last, "Silence", is marked
    // as followed by a break.
    for (int type = 0; type < 6; ++type)
    {
        auto item = menuItem (type + 1, names[type]);
        item.image = getPartTypeIcon (type);
        item.shouldBreakAfter = type == 5;
        typeItems.push_back (std::move (item));
    }

    std::vector<juce::PopupMenu::Item> fileItems;
    fileItems.push_back (menuItem (1, "New Project"));
    fileItems.push_back (menuItem (2, "Open Project..."));
    auto recent = menuItem (3, "Open Recent");
    // An empty submenu is enough to mark the item as having one.
    recent.subMenu = std::make_unique<juce::PopupMenu>();
    fileItems.push_back (std::move (recent));
    fileItems.push_back (separator());
    // Disabled so the menu shows a disabled row between enabled ones.
    auto disabled = menuItem (4, "Save");
    disabled.isEnabled = false;
    fileItems.push_back (std::move (disabled));
    fileItems.push_back (menuItem (5, "Save As..."));
    fileItems.push_back (separator());
    fileItems.push_back (menuItem (6, "Quit"));

    const auto typeMenu = drawMenu (custom, typeItems);
    const auto fileMenu = drawMenu (menuBarLook, fileItems);

    // Two columns, one per menu, sized to the wider menu plus 40 and to the taller menu.
    SnapshotSheet sheet ("Popup menus (second row highlighted)", { "application menu, 40-pixel rows", "menu-bar menu, 200 x 30, separators 6" },
                         juce::jmax (typeMenu.getWidth(), fileMenu.getWidth()) + 40, juce::jmax (typeMenu.getHeight(), fileMenu.getHeight()));
    sheet.addRow ("Menus", { [typeMenu] (juce::Graphics& g, juce::Rectangle<int>)
                             {
                                 g.drawImageAt (typeMenu, 0, 0);
                             },
                             [fileMenu] (juce::Graphics& g, juce::Rectangle<int>)
                             {
                                 g.drawImageAt (fileMenu, 0, 0);
                             } });
    write (sheet, "ui1-popup-menus");
}

void writeMenuBar()
{
    // Four titles with empty menus and no selection handling: enough for the bar to lay out and
    // paint its titles.
    struct Model final : public juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override { return { "File", "Edit", "Export", "Help" }; }
        juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
        void menuItemSelected (int, int) override {}
    };

    CustomLookAndFeel custom;
    Model model;
    juce::MenuBarComponent bar (&model);
    // The look is attached only for the snapshot and detached afterwards, so the bar no longer
    // points at custom when custom is destroyed.
    bar.setLookAndFeel (&custom);
    // The height comes from the look, so the bar is as tall as the look makes it.
    bar.setSize (400, custom.getDefaultMenuBarHeight());
    write (bar, "ui1-menu-bar");
    bar.setLookAndFeel (nullptr);
}

// An alert window measures itself against the screen, so it needs a display (scripts/snapshots
// runs the tool under a virtual one when there is none).
void writeAlertBox (const juce::String& title, const juce::String& message, const juce::String& name)
{
    // Without a primary display the box is skipped with a message rather than failed, and the
    // remaining snapshots are still written.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cout << "no display: " << name << " skipped" << std::endl;
        return;
    }

    CustomLookAndFeel custom;
    // A warning icon and a single "OK" button that returns 1.
    juce::AlertWindow alert (title, message, juce::MessageBoxIconType::WarningIcon);
    alert.setLookAndFeel (&custom);
    alert.addButton ("OK", 1);
    write (alert, name);
    alert.setLookAndFeel (nullptr);
}

// The one box of a refresh whose catalogue holds every kind of fault.
void writeCatalogueReportBox()
{
    // Five identical missing-key lines, then five unknown-type lines for t0.wav to t4.wav.
    std::vector<std::string> missing (5, "Cannot find key gain");
    std::vector<std::string> types;

    for (int i = 0; i < 5; ++i)
        types.push_back ("File : t" + std::to_string (i) + ".wav / type : Loopy");

    // Each entry gives an alert kind, a number and its detail lines; reportSummary turns the three
    // into the one title and message shown.
    const auto box = reportSummary ({ { jsonErrorAlert, 2000, missing },
                                      { unknownSampleTypeAlert, 2000, types },
                                      { unreferencedAudioFileAlert, 1, { "File : ../x.wav / not a plain file name" } } });
    // The summary's title and message are std::string, read as UTF-8.
    writeAlertBox (juce::String::fromUTF8 (box.title.c_str()), juce::String::fromUTF8 (box.message.c_str()), "ui1-catalogue-report-box");
}

// A call-out box inside a parent (so it needs no display) over the page background.
void writeCallOutBox()
{
    struct Backdrop final : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // The embedded background fills the whole component, cropped as needed to keep its
            // proportions.
            g.drawImage (juce::ImageCache::getFromMemory (OrlavoResources::background_png, OrlavoResources::background_pngSize),
                         getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
        }
    };

    CustomLookAndFeel custom;
    Backdrop backdrop;
    backdrop.setLookAndFeel (&custom);
    backdrop.setSize (420, 260);

    juce::Label content ({}, "Section settings");
    content.setColour (juce::Label::textColourId, textColour);
    // Font index 3 is the SemiBold 18 style listed in writeFonts.
    content.setFont (getCustomFont (3));
    content.setSize (300, 140);
    // Pointing at the 40 x 20 area at 190,10 with backdrop as parent, the box is a child of
    // backdrop and appears in its snapshot; setVisible is needed for it to be painted.
    juce::CallOutBox box (content, { 190, 10, 40, 20 }, &backdrop);
    box.setVisible (true);
    write (backdrop, "ui1-call-out-box");
    backdrop.setLookAndFeel (nullptr);
}

void writeIcons()
{
    // Owns its drawable, so the icons vector can move entries without copying drawables.
    struct Icon
    {
        const char* caption;
        std::unique_ptr<juce::Drawable> drawable;
    };

    const auto data = [] (const char* bytes, int size)
    {
        return juce::Drawable::createFromImageData (bytes, static_cast<size_t> (size));
    };
    std::vector<Icon> icons;
    icons.push_back ({ "play", getPlayIcon() });
    icons.push_back ({ "pause", getPauseIcon() });

    const char* typeCaptions[] = { "type -1 (none)", "type 0 Start", "type 1 Build Up", "type 2 Climax",
                                   "type 3 Build Down", "type 4 Sonic Logo", "type 5 Silence (empty)" };

    // Types -1 to 5 map to typeCaptions[0] to [6] through type + 1.
    for (int type = -1; type <= 5; ++type)
        icons.push_back ({ typeCaptions[type + 1], getPartTypeIcon (type) });

    icons.push_back ({ "broken link", data (OrlavoResources::broken_link_svg, OrlavoResources::broken_link_svgSize) });
    icons.push_back ({ "export white", data (OrlavoResources::export_white_png, OrlavoResources::export_white_pngSize) });
    icons.push_back ({ "valid", data (OrlavoResources::valid_png, OrlavoResources::valid_pngSize) });
    icons.push_back ({ "search", data (OrlavoResources::search_png, OrlavoResources::search_pngSize) });
    icons.push_back ({ "close", data (OrlavoResources::close_png, OrlavoResources::close_pngSize) });
    icons.push_back ({ "reshuffle", data (OrlavoResources::reshuffle_png, OrlavoResources::reshuffle_pngSize) });
    icons.push_back ({ "theme", data (OrlavoResources::theme_png, OrlavoResources::theme_pngSize) });

    SnapshotSheet sheet ("Icons scaled to 20, 32 and 64 pixels, and at their own size (at most 40) on a control",
                         { "20", "32", "64", "on a control" }, 90, 72);

    // The cells hold references into icons, which stay valid because nothing is added to the
    // vector after this loop begins.
    for (auto& icon : icons)
    {
        std::vector<Cell> cells;

        // The first three cells scale the icon into centred squares of 20, 32 and 64 pixels.
        for (const auto side : { 20.0f, 32.0f, 64.0f })
        {
            cells.push_back ([&icon, side] (juce::Graphics& g, juce::Rectangle<int> cell)
                             {
                                 icon.drawable->drawWithin (g, cell.toFloat().withSizeKeepingCentre (side, side),
                                                            juce::RectanglePlacement::centred, 1.0f);
                             });
        }

        // The fourth cell draws a control-coloured rounded rectangle inset by 4, then the icon
        // through drawDrawableWithin inside a centred 40-pixel square.
        cells.push_back ([&icon] (juce::Graphics& g, juce::Rectangle<int> cell)
                         {
                             g.setColour (controlColour);
                             g.fillRoundedRectangle (cell.toFloat().reduced (4.0f), 8.0f);
                             drawDrawableWithin (g, cell.toFloat().withSizeKeepingCentre (40.0f, 40.0f), icon.drawable.get(), 1.0f);
                         });
        sheet.addRow (icon.caption, std::move (cells));
    }

    write (sheet, "ui1-icons");
}

void writeFonts()
{
    // A single column with one row per font index 0 to 6, each captioned with its index and style.
    SnapshotSheet sheet ("The seven text styles", { "getCustomFont (index)" }, 1100, 76);
    const char* uses[] = { "SemiBold 56", "SemiBold 40", "SemiBold 24, alert titles", "SemiBold 18, alert messages",
                           "SemiBold 14, media selector", "Medium 14, buttons and menus", "Medium 12, menu bar" };

    for (int index = 0; index < 7; ++index)
    {
        sheet.addRow (juce::String (index) + ": " + uses[index], { [index] (juce::Graphics& g, juce::Rectangle<int> cell)
                                                                   {
                                                                       g.setColour (textColour);
                                                                       g.setFont (getCustomFont (index));
                                                                       // The same sample text in every row, so the styles
                                                                       // can be compared directly.
                                                                       g.drawText ("Build Up 01:05:50 - Sonic Logo", cell, juce::Justification::centredLeft);
                                                                   } });
    }

    write (sheet, "ui1-fonts");
}

void writeImages()
{
    SnapshotSheet sheet ("Embedded images (drawn by tools/resource-images)", { "image, scaled to fit", "file" }, 720, 200);

    for (const auto& resource : resourceImages())
    {
        // Drawn by the same functions the resource tool uses, so the sheet shows what the resource
        // PNGs are drawn from.
        const auto image = drawResourceImage (resource.fileName);
        const juce::String caption = juce::String (resource.fileName) + "\n" + juce::String (resource.width) + " x " + juce::String (resource.height);
        sheet.addRow (caption, { [image] (juce::Graphics& g, juce::Rectangle<int> cell)
                                 {
                                     // Images larger than the cell shrink to fit; smaller ones
                                     // stay at their own size, centred.
                                     g.drawImage (image, cell.toFloat().reduced (4.0f),
                                                  juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
                                 } });
    }

    write (sheet, "ui1-images");
}

void writeDebugView()
{
    // The samples live on the stack and part keeps raw pointers to them, which stay valid until
    // this function returns.
    Sample theme;
    theme.name = "brand_melody_theme.wav";
    Sample drums;
    drums.name = "drums_groove_01.wav";
    Sample bass;
    bass.name = "bass_line_04.wav";
    Sample riser;
    riser.name = "riser_long.wav";

    ScorePart part;
    part.currentPartName = "intro";
    part.theme = &theme;
    part.loopList = { &drums, &bass };
    part.eventList = { &riser };

    // A view with nothing set on it, written as the starting state.
    DebugView fresh (nullptr);
    fresh.setSize (360, 140);
    write (fresh, "ui1-debug-view-start");

    // The text the view shows for a first section with a theme, two loops and an event.
    juce::TextEditor listing;
    listing.setMultiLine (true, true);
    listing.setReadOnly (true);
    // describeScorePart produces the text for the part built above.
    listing.setText (describeScorePart (part));
    DebugView view (nullptr);
    view.setSize (360, 140);
    // The view is rendered without content, then the rendered listing is drawn over it at 1,1. At
    // 358 x 138 on a 360 x 140 view, this leaves a one-pixel border of the view around the
    // listing.
    auto image = test::renderComponent (view);
    listing.setBounds (1, 1, 358, 138);
    juce::Graphics g (image);
    g.drawImageAt (test::renderComponent (listing), 1, 1);
    write (image, "ui1-debug-view");
}
} // namespace

// Writes every ui1- snapshot in turn; the two alert boxes are skipped when there is no display.
void writeLookAndFeelSnapshots()
{
    writeControlsSheet();
    writeMenus();
    writeMenuBar();
    writeAlertBox ("Couldn't load the file!", "The project file could not be read: it is not a project of this application.", "ui1-alert-box");
    writeCatalogueReportBox();
    writeCallOutBox();
    writeIcons();
    writeFonts();
    writeImages();
    writeDebugView();
}

} // namespace orlavo::snapshots
