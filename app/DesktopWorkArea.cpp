#include "app/DesktopWorkArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace orlavo
{

namespace
{
// A connection of our own to the display the framework opened (the same name, with the same
// default), kept for the process's life: the window manager's hints are read from it whenever a
// window is fitted, which may be on every move of a window.
Display* connection()
{
    struct Closer
    {
        void operator() (Display* display) const { XCloseDisplay (display); }
    };

    static const std::unique_ptr<Display, Closer> display = []
    {
        const auto* name = std::getenv ("DISPLAY");
        return std::unique_ptr<Display, Closer> (XOpenDisplay (name != nullptr && *name != 0 ? name : ":0"));
    }();

    return display.get();
}

// The 32-bit items of a CARDINAL or ATOM property of the window, as Xlib hands them (longs); empty
// when the property or its name does not exist.
std::vector<long> longsOf (Display* display, ::Window window, const char* propertyName, Atom type)
{
    const auto property = XInternAtom (display, propertyName, True);

    if (property == None)
        return {};

    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;

    // Enough for the work areas of 256 desktops, or as many states.
    if (XGetWindowProperty (display, window, property, 0, 1024, False, type, &actualType, &format, &items, &after, &data) == Success
        && actualType == type && format == 32 && data != nullptr)
    {
        const auto* longs = reinterpret_cast<const long*> (data);
        values.assign (longs, longs + items);
    }

    if (data != nullptr)
        XFree (data);

    return values;
}

bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr && connection() != nullptr;
}

// Whether a window manager runs: it names a window of its own on the root window, and that window
// names itself. One that has ended leaves its hints on the root window, the work area with them,
// naming a window that is gone.
bool windowManagerRuns (Display* display)
{
    const auto named = [display] (::Window window) -> ::Window
    {
        const auto values = longsOf (display, window, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        return values.size() == 1 ? static_cast<::Window> (values.front()) : ::Window { None };
    };

    // Reading a window that is gone is an error, which the default handler would end the process over.
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*)
                                                   {
                                                       return 0;
                                                   });
    const auto check = named (DefaultRootWindow (display));
    const auto runs = check != None && named (check) == check;
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    return runs;
}
} // namespace

std::optional<juce::Rectangle<int>> windowManagerWorkArea()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! haveDisplay())
        return std::nullopt;

    auto* display = connection();

    if (! windowManagerRuns (display))
        return std::nullopt;

    const auto root = DefaultRootWindow (display);
    const auto areas = longsOf (display, root, "_NET_WORKAREA", XA_CARDINAL);
    const auto current = longsOf (display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const auto desktop = current.size() == 1 ? static_cast<size_t> (current.front()) : size_t { 0 };

    if (areas.size() < 4 * (desktop + 1))
        return std::nullopt;

    const auto* area = areas.data() + 4 * desktop;
    const auto fitsInt = [] (long v)
    {
        return v >= 0 && v <= 1 << 20;
    };

    if (! fitsInt (area[0]) || ! fitsInt (area[1]) || ! fitsInt (area[2]) || ! fitsInt (area[3]) || area[2] == 0 || area[3] == 0)
        return std::nullopt;

    return juce::Rectangle<int> (static_cast<int> (area[0]), static_cast<int> (area[1]), static_cast<int> (area[2]), static_cast<int> (area[3]));
}

juce::Rectangle<int> usableDisplayArea (juce::Rectangle<int> displayArea, std::optional<juce::Rectangle<int>> reportedWorkArea)
{
    if (! reportedWorkArea)
        return displayArea;

    const auto overlap = displayArea.getIntersection (*reportedWorkArea);
    return overlap.isEmpty() ? displayArea : overlap;
}

juce::Rectangle<int> mainDisplayWorkArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* main = displays.getPrimaryDisplay();

    if (main == nullptr)
        return {};

    auto reported = windowManagerWorkArea();

    if (reported)
        reported = displays.physicalToLogical (*reported);

    return usableDisplayArea (main->userArea, reported);
}

void wakeWindowEvents (juce::ComponentPeer& window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! haveDisplay())
        return;

    auto* display = connection();
    const auto handle = static_cast<::Window> (reinterpret_cast<uintptr_t> (window.getNativeHandle()));

    if (handle == None)
        return;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = handle;
    wake.xclient.message_type = XInternAtom (display, "ORLAVO_WAKE", False);
    wake.xclient.format = 32;
    XSendEvent (display, handle, False, NoEventMask, &wake);
    XFlush (display);
}

bool isMaximisedByWindowManager (juce::ComponentPeer& window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! haveDisplay())
        return false;

    auto* display = connection();

    if (! windowManagerRuns (display))
        return false;

    const auto handle = static_cast<::Window> (reinterpret_cast<uintptr_t> (window.getNativeHandle()));

    if (handle == None)
        return false;

    const auto horizontal = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    const auto vertical = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", True);

    for (const auto state : longsOf (display, handle, "_NET_WM_STATE", XA_ATOM))
        if (state != None && (static_cast<Atom> (state) == horizontal || static_cast<Atom> (state) == vertical))
            return true;

    return false;
}

} // namespace orlavo
