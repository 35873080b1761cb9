/*
 * Runs openbox for a test and reads what it tells the X server. The constructor refuses when there
 * is no display or another manager already announces itself. Otherwise it writes a temporary
 * openbox configuration carrying the margins and starts openbox with it. It then pumps the message
 * loop until openbox announces itself and publishes the work area the margins leave, and running
 * and problem record the outcome. The helpers each open a short-lived connection and read window
 * properties through propertyItems. setMargins and setMaximised act only while running, then wait
 * the same way for the server's properties to agree.
 */
#include "support/WindowManagerProcess.h"

#include "support/MessageLoop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace orlavo::test
{

namespace
{
// The 32-bit items of a property of the window, of the given type, as Xlib hands them (longs);
// empty when it has none of that type.
std::vector<long> propertyItems (Display* display, ::Window window, const char* name, Atom type)
{
    // True asks only for an existing atom. When none exists, no window can carry the property, so
    // the read is skipped.
    const auto property = XInternAtom (display, name, True);
    std::vector<long> items;

    if (property == None)
        return items;

    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;

    // Reads up to 1024 items without deleting the property, and leaves out anything of another
    // type or format. Xlib hands format-32 data as an array of long whatever the platform's long
    // size, so count longs are copied.
    if (XGetWindowProperty (display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data) == Success
        && actualType == type && format == 32 && data != nullptr)
        items.assign (reinterpret_cast<const long*> (data), reinterpret_cast<const long*> (data) + count);

    // Freed whenever Xlib returned data, whether or not it was copied.
    if (data != nullptr)
        XFree (data);

    return items;
}

// A connection to the display named by DISPLAY, closed when it goes.
struct Connection
{
    Connection()
        : display (XOpenDisplay (nullptr))
    {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Null when the display cannot be opened; each function that makes a Connection checks it
    // before use.
    Display* const display;
};

// Whether a window manager runs on the display: an EWMH one names a window of its own on the
// root window once it manages the display, and that window names itself. A manager that has
// ended leaves the root's property behind, naming a window that is gone.
bool windowManagerAnnounced()
{
    const Connection connection;
    auto* display = connection.display;

    if (display == nullptr)
        return false;

    const auto supportingWindow = [display] (::Window window) -> ::Window
    {
        const auto named = propertyItems (display, window, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        // Exactly one item is required; anything else counts as no supporting window.
        return named.size() == 1 ? static_cast<::Window> (named.front()) : ::Window { None };
    };

    // Reading a window that is gone is an error the default handler would end the process over.
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*)
                                                   {
                                                       return 0;
                                                   });
    // Suppose the root names window W. If W names W again, the manager is announced. If W is gone
    // or names another window, the second read yields None or a different window, and the answer
    // is false.
    const auto named = supportingWindow (DefaultRootWindow (display));
    const auto announced = named != None && supportingWindow (named) == named;
    // The round trip makes any error from these requests arrive while the silent handler is still
    // installed, before the previous handler is restored.
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    return announced;
}

::Window nativeWindow (juce::ComponentPeer& window)
{
    // The peer's native handle is the X window id, carried in a pointer.
    return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getNativeHandle()));
}

// Whether the window's state, as the window manager keeps it, holds both maximised states.
bool isMaximisedBothWays (juce::ComponentPeer& window)
{
    const Connection connection;

    if (connection.display == nullptr)
        return false;

    // The window manager keeps the window's current states as a list of atoms in _NET_WM_STATE.
    const auto states = propertyItems (connection.display, nativeWindow (window), "_NET_WM_STATE", XA_ATOM);
    const auto holds = [&] (const char* name)
    {
        const auto atom = XInternAtom (connection.display, name, True);
        // An atom that does not exist yet cannot be in the list, so it counts as not held.
        return atom != None && std::find (states.begin(), states.end(), static_cast<long> (atom)) != states.end();
    };

    return holds ("_NET_WM_STATE_MAXIMIZED_HORZ") && holds ("_NET_WM_STATE_MAXIMIZED_VERT");
}
} // namespace

WindowManagerProcess::WindowManagerProcess()
    : WindowManagerProcess (Margins {})
{
}

WindowManagerProcess::WindowManagerProcess (Margins marginsToUse)
    : margins (marginsToUse)
{
    // Each refusal below leaves running false and records why in problem, for describe().
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        problem = "no display";
        return;
    }

    // Only one client can manage the display, so openbox is not started while another manager
    // announces itself.
    if (windowManagerAnnounced())
    {
        problem = "another window manager runs on the display";
        return;
    }

    if (! writeConfiguration())
    {
        problem = "the configuration could not be written";
        return;
    }

    // --sm-disable keeps openbox from connecting to a session manager.
    if (! process.start (juce::StringArray { "openbox", "--sm-disable", "--config-file", configuration.getFile().getFullPathName() }, 0))
    {
        problem = "openbox could not be started (scripts/setup installs it)";
        return;
    }

    // Stops waiting either when openbox announces itself or when it has ended. Checking isRunning
    // afterwards tells the two cases apart, and a false result from pumpUntil also leaves running
    // false.
    running = pumpUntil ([this]
                         {
                             return windowManagerAnnounced() || ! process.isRunning();
                         })
              && process.isRunning();

    if (! running)
    {
        problem = "openbox ended before it managed the display";
        return;
    }

    // Managing the display is not enough: the margins must already be applied to the published
    // work area.
    running = pumpUntil ([this]
                         {
                             return publishedWorkArea() == expectedWorkArea();
                         });

    if (! running)
        problem = "openbox published the work area " + publishedWorkArea().toString() + ", not " + expectedWorkArea().toString();
}

WindowManagerProcess::~WindowManagerProcess()
{
    // Killed rather than asked to quit; the wait then reaps it, for up to a minute.
    if (process.isRunning())
        process.kill();

    process.waitForProcessToFinish (60000);
}

bool WindowManagerProcess::writeConfiguration() const
{
    // The system's configuration (its key and mouse bindings, its theme), with our margins.
    auto text = juce::File ("/etc/xdg/openbox/rc.xml").loadFileAsString();
    // The end tag is searched for only after the start tag, so an earlier </margins> is not taken.
    const auto start = text.indexOf ("<margins>");
    const auto end = text.indexOf (start, "</margins>");
    const auto ours = "<margins><top>" + juce::String (margins.top) + "</top><bottom>" + juce::String (margins.bottom) + "</bottom><left>"
                      + juce::String (margins.left) + "</left><right>" + juce::String (margins.right) + "</right></margins>";

    if (start >= 0 && end > start)
        text = text.replaceSection (start, end + juce::String ("</margins>").length() - start, ours);
    else
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">" + ours + "</openbox_config>\n";

    return configuration.getFile().replaceWithText (text);
}

juce::Rectangle<int> WindowManagerProcess::expectedWorkArea() const
{
    const Connection connection;

    if (connection.display == nullptr)
        return {};

    const auto screen = DefaultScreen (connection.display);
    // On a 1920 x 1080 screen with a top margin of 30, this gives x 0, y 30, width 1920 and height
    // 1050.
    return { margins.left, margins.top, DisplayWidth (connection.display, screen) - margins.left - margins.right,
             DisplayHeight (connection.display, screen) - margins.top - margins.bottom };
}

juce::Rectangle<int> WindowManagerProcess::publishedWorkArea()
{
    const Connection connection;

    if (connection.display == nullptr)
        return {};

    const auto root = DefaultRootWindow (connection.display);
    // _NET_WORKAREA holds four cardinals per desktop: x, y, width and height. Without a
    // single-item _NET_CURRENT_DESKTOP, desktop 0 is taken.
    const auto areas = propertyItems (connection.display, root, "_NET_WORKAREA", XA_CARDINAL);
    const auto current = propertyItems (connection.display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const auto desktop = current.size() == 1 ? static_cast<size_t> (current.front()) : size_t { 0 };

    // For desktop 1, at least eight items are needed, and items 4 to 7 are read.
    if (areas.size() < 4 * desktop + 4)
        return {};

    const auto* area = areas.data() + 4 * desktop;
    return { static_cast<int> (area[0]), static_cast<int> (area[1]), static_cast<int> (area[2]), static_cast<int> (area[3]) };
}

juce::Rectangle<int> WindowManagerProcess::framedWindowBounds (juce::ComponentPeer& window)
{
    const Connection connection;

    if (connection.display == nullptr)
        return {};

    auto* display = connection.display;
    const auto handle = nativeWindow (window);
    const auto extents = propertyItems (display, handle, "_NET_FRAME_EXTENTS", XA_CARDINAL); // left, right, top, bottom
    XWindowAttributes attributes {};

    if (extents.size() != 4 || XGetWindowAttributes (display, handle, &attributes) == 0)
        return {};

    int rootX = 0, rootY = 0;
    ::Window child = None;
    // Gives the window's origin on the root window. Its attributes give only a position relative
    // to its parent, which is the frame once the window is managed.
    XTranslateCoordinates (display, handle, attributes.root, 0, 0, &rootX, &rootY, &child);

    const auto [left, right, top, bottom] = std::array<int, 4> { static_cast<int> (extents[0]), static_cast<int> (extents[1]),
                                                                 static_cast<int> (extents[2]), static_cast<int> (extents[3]) };
    // With the window at 100, 80, sized 400 x 300, and extents left 1, right 1, top 20, bottom 1,
    // this gives x 99, y 60, width 402 and height 321.
    return { rootX - left, rootY - top, attributes.width + left + right, attributes.height + top + bottom };
}

bool WindowManagerProcess::setMargins (Margins newMargins)
{
    // Stored even when the call then fails, so a later writeConfiguration uses them.
    margins = newMargins;

    if (! running || ! writeConfiguration())
        return false;

    // The running openbox reads its configuration file again.
    juce::ChildProcess reconfigure;

    // --reconfigure makes the running openbox reread its configuration file; the new margins reach
    // the work area only after that.
    if (! reconfigure.start (juce::StringArray { "openbox", "--reconfigure" }, 0) || ! reconfigure.waitForProcessToFinish (60000))
        return false;

    return pumpUntil ([this]
                      {
                          return publishedWorkArea() == expectedWorkArea();
                      });
}

bool WindowManagerProcess::setMaximised (juce::ComponentPeer& window, bool maximised)
{
    const Connection connection;

    if (! running || connection.display == nullptr)
        return false;

    auto* display = connection.display;
    XEvent request {};
    // A _NET_WM_STATE client message sent to the root window, which is how EWMH asks the window
    // manager to change a window's state.
    request.xclient.type = ClientMessage;
    request.xclient.window = nativeWindow (window);
    request.xclient.message_type = XInternAtom (display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = maximised ? 1 : 0; // add or remove
    request.xclient.data.l[1] = static_cast<long> (XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    request.xclient.data.l[2] = static_cast<long> (XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    request.xclient.data.l[3] = 2; // from a pager, that is from the user
    // Sent with the substructure masks on the root window, where the window manager listens. XSync
    // flushes it before the connection closes.
    XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync (display, False);

    // Done only once the window manager's own record agrees. Maximising waits for both maximised
    // states to be held; restoring waits until at least one of them is gone.
    return pumpUntil ([&window, maximised]
                      {
                          return isMaximisedBothWays (window) == maximised;
                      });
}

} // namespace orlavo::test
