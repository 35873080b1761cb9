#pragma once

#include "platform/ProcessRunner.h"

#include <string>

namespace orlavo
{

// Makes a silent H.264 clip (MP4, 30 frames per second, a keyframe every second) of ffmpeg's
// colourful testsrc2 pattern, for pictures and benchmarks of the video player.
// Thread contract: any thread; blocks until ffmpeg has ended.
ProcessResult makeDemoClip (const std::string& path, int width, int height, int seconds);

} // namespace orlavo
