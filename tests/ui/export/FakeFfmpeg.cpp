// A stand-in for ffmpeg, and for the web page opener: records its arguments and behaves as the
// test asks.
//   ORLAVO_FAKE_FFMPEG_LOG   file that receives every argument, each followed by a NUL byte; it
//                            appears whole (written beside it, then renamed), so a test may wait
//                            for it to exist
//   ORLAVO_FAKE_FFMPEG_MODE  "ok" (default): writes a few bytes to the last argument and exits 0;
//                            "empty": creates the last argument empty and exits 0;
//                            "fail": exits with status 1; "signal": ends itself with SIGKILL;
//                            "exit:N": writes nothing more and exits with status N
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main (int argc, char** argv)
{
    if (const char* log = std::getenv ("ORLAVO_FAKE_FFMPEG_LOG"))
    {
        const std::string partial = std::string (log) + ".partial";

        {
            std::ofstream out (partial, std::ios::binary | std::ios::trunc);

            for (int i = 0; i < argc; ++i)
                out << argv[i] << '\0';
        }

        std::rename (partial.c_str(), log);
    }

    const std::string mode = std::getenv ("ORLAVO_FAKE_FFMPEG_MODE") != nullptr ? std::getenv ("ORLAVO_FAKE_FFMPEG_MODE") : "ok";

    if (mode.rfind ("exit:", 0) == 0)
        return std::atoi (mode.c_str() + 5);

    if (mode == "fail")
        return 1;

    if (mode == "signal")
        std::raise (SIGKILL);

    std::ofstream output (argv[argc - 1], std::ios::binary | std::ios::trunc);

    if (mode != "empty")
        output << "not really a video";

    return output ? 0 : 2;
}
