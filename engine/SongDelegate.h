#pragma once

namespace orlavo
{

// Told when a song has finished rendering. Called on the thread that rendered (the message
// thread); pushSnapshot asks the listener to record an undo step.
class SongDelegate
{
public:
    virtual ~SongDelegate() = default;
    virtual void songDidRender (bool pushSnapshot) = 0;
};

} // namespace orlavo
