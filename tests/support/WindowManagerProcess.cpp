#include "support/WindowManagerProcess.h"

#include "support/MessageLoop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orlavo::test
{

namespace
{
// Whether a window manager runs on the display: an EWMH one names a window of its own on the
// root window once it manages the display, and that window names itself. A manager that has
// ended leaves the root's property behind, naming a window that is gone.
bool windowManagerAnnounced()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);

    const auto supportingWindow = [display, check] (::Window window) -> ::Window
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        ::Window named = None;

        if (XGetWindowProperty (display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success
            && type == XA_WINDOW && format == 32 && items == 1)
            named = static_cast<::Window> (*reinterpret_cast<unsigned long*> (data));

        if (data != nullptr)
            XFree (data);

        return named;
    };

    bool announced = false;

    if (check != None)
    {
        // Reading a window that is gone is an error the default handler would end the process over.
        const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*)
                                                       {
                                                           return 0;
                                                       });
        const auto named = supportingWindow (DefaultRootWindow (display));
        announced = named != None && supportingWindow (named) == named;
        XSync (display, False);
        XSetErrorHandler (previousHandler);
    }

    XCloseDisplay (display);
    return announced;
}
} // namespace

WindowManagerProcess::WindowManagerProcess()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        problem = "no display";
        return;
    }

    if (windowManagerAnnounced())
    {
        problem = "another window manager runs on the display";
        return;
    }

    if (! process.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
    {
        problem = "openbox could not be started (scripts/setup installs it)";
        return;
    }

    running = pumpUntil ([this]
                         {
                             return windowManagerAnnounced() || ! process.isRunning();
                         })
              && process.isRunning();

    if (! running)
        problem = "openbox ended before it managed the display";
}

WindowManagerProcess::~WindowManagerProcess()
{
    if (process.isRunning())
        process.kill();

    process.waitForProcessToFinish (60000);
}

} // namespace orlavo::test
