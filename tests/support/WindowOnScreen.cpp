/*
 * Reads a window back from the X server for tests, each call on its own connection that it closes
 * before returning. windowPixels copies the part of the window lying on its screen into an RGB
 * image of the window's full size. outerWindowBounds climbs the window tree to the top-level
 * window, which is the window manager's frame when there is one, and reports its position and its
 * size including the border.
 */
#include "support/WindowOnScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orlavo::test
{

namespace
{
::Window nativeWindow (juce::ComponentPeer& window)
{
    return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getNativeHandle()));
}
} // namespace

juce::Image windowPixels (juce::ComponentPeer& window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const auto handle = nativeWindow (window);
    XWindowAttributes attributes {};
    juce::Image image;

    if (XGetWindowAttributes (display, handle, &attributes) == 0)
    {
        XCloseDisplay (display);
        return image;
    }

    // Only the part on screen can be read: the rest of the window is clipped away.
    int rootX = 0, rootY = 0;
    ::Window child = None;
    XTranslateCoordinates (display, handle, attributes.root, 0, 0, &rootX, &rootY, &child);
    const juce::Rectangle<int> screen { WidthOfScreen (attributes.screen), HeightOfScreen (attributes.screen) };
    // Example: a 400 x 300 window at -50, 0 on a 1920-wide screen is on screen over 0, 0, 350 x
    // 300. In the window's own coordinates (physical), that is 50, 0, 350 x 300.
    const auto onScreen = juce::Rectangle<int> (rootX, rootY, attributes.width, attributes.height).getIntersection (screen);
    const auto physical = onScreen - juce::Point<int> (rootX, rootY);

    // An unmapped window cannot be read; the default handler would end the process over it.
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*)
                                                   {
                                                       return 0;
                                                   });
    // A window that is not viewable, or lies wholly off screen, is not read, and the null image is
    // returned.
    auto* pixels = attributes.map_state == IsViewable && ! physical.isEmpty()
                       ? XGetImage (display, handle, physical.getX(), physical.getY(), static_cast<unsigned int> (physical.getWidth()),
                                    static_cast<unsigned int> (physical.getHeight()), AllPlanes, ZPixmap)
                       : nullptr;
    // Makes any error from XGetImage arrive while the silent handler is installed.
    XSync (display, False);
    XSetErrorHandler (previousHandler);

    if (pixels != nullptr)
    {
        // Off-screen parts stay black.
        image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, true);
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < physical.getHeight(); ++y)
        {
            for (int x = 0; x < physical.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (pixels, x, y);
                // Takes red, green and blue from bits 16, 8 and 0 of the pixel through the image's
                // masks. x and y count from the read region, so physical's origin places them in
                // the window's image.
                bitmap.setPixelColour (physical.getX() + x, physical.getY() + y, juce::Colour (static_cast<juce::uint8> ((pixel & pixels->red_mask) >> 16), static_cast<juce::uint8> ((pixel & pixels->green_mask) >> 8), static_cast<juce::uint8> (pixel & pixels->blue_mask)));
            }
        }

        XDestroyImage (pixels);
    }

    XCloseDisplay (display);
    return image;
}

juce::Rectangle<int> outerWindowBounds (juce::ComponentPeer& window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    // Up the tree to the root window's child: the frame, or the window when it has none.
    auto outer = nativeWindow (window);

    for (;;)
    {
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;

        // A failed query leaves outer as the last window reached.
        if (XQueryTree (display, outer, &root, &parent, &children, &count) == 0)
            break;

        if (children != nullptr)
            XFree (children);

        // Stops at the root's child; a parent of None means outer is the root itself.
        if (parent == None || parent == root)
            break;

        outer = parent;
    }

    XWindowAttributes attributes {};
    juce::Rectangle<int> bounds;

    if (XGetWindowAttributes (display, outer, &attributes) != 0)
        bounds = { attributes.x, attributes.y, attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width };

    XCloseDisplay (display);
    return bounds;
}

} // namespace orlavo::test
