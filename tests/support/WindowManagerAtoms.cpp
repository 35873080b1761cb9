/*
 * Loads libX11 at run time through dlopen and dlsym, without linking against it. It then opens the
 * display and interns each listed atom with only_if_exists set to 0, which makes the server create
 * any atom that is missing. Neither the library handle nor the display is closed afterwards.
 */
#include "support/WindowManagerAtoms.h"

#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace orlavo::test
{

void makeWindowManagerAtomsExist()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // RTLD_LOCAL keeps the library's symbols out of the global symbol namespace; they are reached
    // only through dlsym.
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay != nullptr && internAtom != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN" })
                internAtom (display, name, 0);
        }
    }
}

} // namespace orlavo::test
