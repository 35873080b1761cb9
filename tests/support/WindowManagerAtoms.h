#pragma once

namespace orlavo::test
{

// A bare virtual display has no window manager, so the window-manager atoms that JUCE looks up
// without creating them do not exist, and its first property change on a window ends the
// process with BadAtom. A desktop always has them; this creates them on the display named by
// DISPLAY (nothing without one). The connection stays open for the whole run: a virtual display
// forgets its atoms when its last client leaves. Call once, before JUCE opens the display.
void makeWindowManagerAtomsExist();

} // namespace orlavo::test
