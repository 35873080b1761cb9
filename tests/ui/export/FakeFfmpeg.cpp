// A stand-in for ffmpeg: records its arguments and behaves as the test asks.
//   ORLAVO_FAKE_FFMPEG_LOG   file that receives every argument, each followed by a NUL byte
//   ORLAVO_FAKE_FFMPEG_MODE  "ok" (default): writes a few bytes to the last argument and exits 0;
//                            "empty": creates the last argument empty and exits 0;
//                            "fail": exits with status 1; "signal": ends itself with SIGKILL
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

int main (int argc, char** argv)
{
    if (const char* log = std::getenv ("ORLAVO_FAKE_FFMPEG_LOG"))
    {
        std::ofstream out (log, std::ios::binary | std::ios::trunc);

        for (int i = 0; i < argc; ++i)
            out << argv[i] << '\0';
    }

    const std::string mode = std::getenv ("ORLAVO_FAKE_FFMPEG_MODE") != nullptr ? std::getenv ("ORLAVO_FAKE_FFMPEG_MODE") : "ok";

    if (mode == "fail")
        return 1;

    if (mode == "signal")
        std::raise (SIGKILL);

    std::ofstream output (argv[argc - 1], std::ios::binary | std::ios::trunc);

    if (mode != "empty")
        output << "not really a video";

    return output ? 0 : 2;
}
