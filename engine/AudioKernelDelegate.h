#pragma once

namespace orlavo
{

// Told by the AudioKernel when one of its songs has finished rendering. Called on the message
// thread, after the kernel has let the audio thread back to the song, so the listener may call
// any of the kernel's operations.
class AudioKernelDelegate
{
public:
    virtual ~AudioKernelDelegate() = default;
    virtual void songDidRender (bool pushSnapshot) = 0;
};

} // namespace orlavo
