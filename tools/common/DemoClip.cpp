/*
 * Encodes ffmpeg's generated pattern into path; for 640, 360 and 5 the source reads
 * testsrc2=size=640x360:rate=30:duration=5.
 */
#include "tools/common/DemoClip.h"

namespace orlavo
{

ProcessResult makeDemoClip (const std::string& path, int width, int height, int seconds)
{
    const auto pattern = "testsrc2=size=" + std::to_string (width) + "x" + std::to_string (height) + ":rate=30:duration="
                         + std::to_string (seconds);

    return runFfmpeg ({ "-f", "lavfi", "-i", pattern, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                        "-g", "30", "-an", path });
}

} // namespace orlavo
