#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace orlavo::test
{

juce::Image renderComponent (juce::Component& component, float scale)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // An opaque component snapshots into an RGB image; tests read every image the same way.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale)
        .convertedToFormat (juce::Image::ARGB);
}

int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds())
        return std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    const auto differ = [tolerance] (juce::Colour p, juce::Colour q)
    {
        return std::abs (p.getAlpha() - q.getAlpha()) > tolerance || std::abs (p.getRed() - q.getRed()) > tolerance
               || std::abs (p.getGreen() - q.getGreen()) > tolerance || std::abs (p.getBlue() - q.getBlue()) > tolerance;
    };

    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += differ (a.getPixelAt (x, y), b.getPixelAt (x, y)) ? 1 : 0;

    return differing;
}

juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    if (auto* button = dynamic_cast<juce::Button*> (&parent))
        if (button->getButtonText() == text)
            return button;

    for (auto* child : parent.getChildren())
        if (auto* found = findButton (*child, text))
            return found;

    return nullptr;
}

juce::FileChooserDialogBox* openFileChooserBox()
{
    return dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    if (! image.getBounds().contains (x, y))
    {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the " << image.getWidth() << " x "
                      << image.getHeight() << " image";
        return juce::Colours::transparentBlack;
    }

    return image.getPixelAt (x, y);
}

namespace
{
// A window without a window system: it holds a component on the desktop so that JUCE's own
// mouse handling routes events into it. It paints nothing and takes focus when asked.
//
// Its native handle is only where the framework shows the mouse cursor. Under a display the
// framework sets the cursor of that window on every change of cursor, and the display ends
// the process for a window that does not exist: the peer then names a real window that is
// never shown. Without a display it names none, and the framework sets no cursor.
class HeadlessPeer final : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& held, int flags, void* windowForTheCursor)
        : ComponentPeer (held, flags),
          cursorWindow (windowForTheCursor)
    {
    }

    bool pointerOutside = false;

    void* getNativeHandle() const override { return cursorWindow; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool isNowFullScreen) override
    {
        bounds = newBounds;
        fullScreen = isNowFullScreen;
    }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using ComponentPeer::globalToLocal;
    using ComponentPeer::localToGlobal;
    void setMinimised (bool shouldBeMinimised) override { minimised = shouldBeMinimised; }
    bool isMinimised() const override { return minimised; }
    void setFullScreen (bool shouldBeFullScreen) override { fullScreen = shouldBeFullScreen; }
    bool isFullScreen() const override { return fullScreen; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> localPos, bool) const override
    {
        return ! pointerOutside && bounds.withZeroOrigin().contains (localPos);
    }
    OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize { juce::BorderSize<int>() }; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (ComponentPeer*) override {}
    bool isFocused() const override { return focused; }
    void grabFocus() override { focused = true; }
    void repaint (const juce::Rectangle<int>& area) override { invalid.add (area); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    // What a window shows: the whole held component at first and after a change of size, then
    // only the areas asked to be repainted since it last painted, cleared and painted again as a
    // window's peer paints them; the rest keeps its earlier pixels.
    juce::Image shownPicture()
    {
        const auto area = bounds.withZeroOrigin();

        if (picture.getBounds() != area || ! picture.isValid())
        {
            picture = juce::Image (juce::Image::ARGB, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true);
            invalid.clear();
            invalid.add (area);
        }

        paintPendingAreas();
        return picture.createCopy();
    }

    // Once a picture is kept, it is painted after every event, as a window paints between the
    // events of a pointer that a user moves.
    void paintPendingAreas()
    {
        if (! picture.isValid())
            return;

        invalid.clipTo (picture.getBounds());

        if (invalid.isEmpty())
            return;

        for (const auto& r : invalid)
            picture.clear (r);

        juce::LowLevelGraphicsSoftwareRenderer context (picture, {}, invalid);
        invalid.clear();
        handlePaint (context);
    }

private:
    void* cursorWindow;
    juce::Rectangle<int> bounds;
    juce::Image picture; // none until the first look
    juce::RectangleList<int> invalid;
    bool minimised = false, fullScreen = false, focused = false;
};

bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Event times of one mouse never overlap another's, so a press in one test is never the
// second click of a press in the previous one. They start a day ahead of the wall clock so
// that JUCE's own fake mouse moves, which use the wall clock, never look later than an event.
juce::int64 latestEventTime = 0;

juce::int64 nextClockStart()
{
    latestEventTime = std::max (juce::Time::currentTimeMillis() + 24 * 60 * 60 * 1000, latestEventTime + 60 * 1000);
    return latestEventTime;
}
} // namespace

// Holds the target's top-level component on a headless desktop peer, so that it is showing and
// JUCE's mouse input source can find components in it.
class TestMouse::HeadlessHost final : public juce::Component
{
public:
    explicit HeadlessHost (juce::Component& topLevelToHold)
        : held (&topLevelToHold),
          heldWasVisible (topLevelToHold.isVisible())
    {
        if (haveDisplay())
        {
            // Never made visible: the display shows it nowhere and sends it no input.
            cursorWindow = std::make_unique<juce::Component>();
            cursorWindow->addToDesktop (0);
        }

        setInterceptsMouseClicks (false, true);
        held->setVisible (true);
        addChildComponent (held.getComponent());
        fitToHeld();
        addToDesktop (0);
        setVisible (true);
    }

    ~HeadlessHost() override
    {
        if (held != nullptr)
        {
            removeChildComponent (held.getComponent());
            held->setVisible (heldWasVisible);
        }

        removeFromDesktop();
    }

    void fitToHeld()
    {
        if (held != nullptr)
            setBounds (0, 0, std::max (1, held->getRight()), std::max (1, held->getBottom()));
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        auto* cursorPeer = cursorWindow != nullptr ? cursorWindow->getPeer() : nullptr;
        auto* nativeWindow = cursorPeer != nullptr ? cursorPeer->getNativeHandle() : nullptr;
        return new HeadlessPeer (*this, styleFlags, nativeWindow); // owned by the component, as every peer is
    }

    // The component's area as the window shows it, in the component's own coordinates.
    juce::Image shownPicture (juce::Component& within)
    {
        auto* peer = dynamic_cast<HeadlessPeer*> (getPeer());

        if (peer == nullptr)
            return {};

        fitToHeld();
        const auto area = getLocalArea (&within, within.getLocalBounds());
        return peer->shownPicture().getClippedImage (area).createCopy();
    }

private:
    std::unique_ptr<juce::Component> cursorWindow; // under a display only
    juce::Component::SafePointer<juce::Component> held;
    bool heldWasVisible;
};

TestMouse::TestMouse (juce::Component& targetComponent)
    : target (&targetComponent),
      clock (nextClockStart())
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (targetComponent.getPeer() == nullptr)
        host = std::make_unique<HeadlessHost> (*targetComponent.getTopLevelComponent());
}

TestMouse::~TestMouse()
{
    // Leaves JUCE's one mouse source as a real pointer would, buttons up and outside every
    // window, even when the target has gone: the next test starts from a clean state.
    if (auto* peer = currentPeer(); peer != nullptr && pointerPlaced)
    {
        if (heldButtons.isAnyMouseButtonDown())
            dispatch (*peer, lastPositionInPeer, heldButtons.withoutMouseButtons(), false);

        dispatch (*peer, lastPositionInPeer, heldButtons.withoutMouseButtons(), true);
    }

    juce::ModifierKeys::currentModifiers = {};
}

juce::ComponentPeer* TestMouse::currentPeer() const
{
    if (host != nullptr)
        return host->getPeer();

    return target != nullptr ? target->getPeer() : nullptr;
}

void TestMouse::send (juce::Point<float> position, juce::ModifierKeys buttonsAndKeys, bool outside)
{
    if (target == nullptr)
    {
        ADD_FAILURE() << "the mouse's target was deleted";
        return;
    }

    if (host != nullptr)
        host->fitToHeld();

    auto* peer = currentPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "the mouse's target is in no window";
        return;
    }

    dispatch (*peer, peer->getComponent().getLocalPoint (target.getComponent(), position), buttonsAndKeys, outside);
}

void TestMouse::dispatch (juce::ComponentPeer& peer, juce::Point<float> positionInPeer, juce::ModifierKeys buttonsAndKeys, bool outside)
{
    auto* headless = dynamic_cast<HeadlessPeer*> (&peer);
    lastPositionInPeer = positionInPeer;
    pointerPlaced = true;
    latestEventTime = std::max (latestEventTime, clock);

    if (outside && headless == nullptr)
        positionInPeer = { -100000.0f, -100000.0f }; // a real window: a point off it

    // Platform peers keep the global modifiers up to date before they pass an event on.
    juce::ModifierKeys::currentModifiers = buttonsAndKeys;

    if (headless != nullptr)
        headless->pointerOutside = outside;

    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer, buttonsAndKeys,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, clock);

    if (headless != nullptr) // the host, and so its peer, lives as long as this mouse
    {
        headless->pointerOutside = false;
        headless->paintPendingAreas();
    }
}

void TestMouse::move (juce::Point<float> position)
{
    send (position, heldButtons, false);
}

void TestMouse::enter (juce::Point<float> position)
{
    send (position, heldButtons, false);
}

void TestMouse::exit (juce::Point<float> position)
{
    send (position, heldButtons, true);
}

void TestMouse::press (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // The pointer arrives at the point first, as it does on screen; the press goes to what is under it.
    send (position, modifiers.withoutMouseButtons(), false);

    heldButtons = modifiers.isAnyMouseButtonDown() ? modifiers : modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    send (position, heldButtons, false);
}

void TestMouse::drag (juce::Point<float> position)
{
    if (! heldButtons.isAnyMouseButtonDown())
        ADD_FAILURE() << "a drag without a press";

    send (position, heldButtons, false);
}

void TestMouse::release (juce::Point<float> position)
{
    heldButtons = heldButtons.withoutMouseButtons();
    send (position, heldButtons, false);
    heldButtons = {};
}

void TestMouse::click (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    press (position, modifiers);
    release (position);
}

void TestMouse::doubleClick (juce::Point<float> position)
{
    click (position);
    click (position);
}

void TestMouse::wheel (juce::Point<float> position, float deltaX, float deltaY)
{
    move (position);

    if (target == nullptr)
        return;

    if (auto* peer = target->getPeer())
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (target.getComponent(), position), clock, details);
    }
}

juce::Image TestMouse::shownPicture()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (host == nullptr || target == nullptr)
    {
        ADD_FAILURE() << "only a target held on the headless desktop has a picture of its window";
        return {};
    }

    return host->shownPicture (*target);
}

void TestMouse::advanceClock (int milliseconds)
{
    jassert (milliseconds >= 0);
    clock += milliseconds;
}

bool pressKey (juce::Component& component, const juce::KeyPress& key)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (juce::Component::SafePointer<juce::Component> c (&component); c != nullptr;)
    {
        if (c->keyPressed (key))
            return true;

        if (c == nullptr) // deleted by its own handler
            return false;

        c = c->getParentComponent();
    }

    return false;
}

} // namespace orlavo::test
