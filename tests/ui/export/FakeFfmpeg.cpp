// A stand-in for ffmpeg, and for the web page opener: records its arguments and behaves as the
// test asks.
//   ORLAVO_FAKE_FFMPEG_LOG   file that receives every argument, each followed by a NUL byte; it
//                            appears whole (written beside it, then renamed), so a test may wait
//                            for it to exist
//   ORLAVO_FAKE_FFMPEG_MODE  "ok" (default): writes a few bytes to the last argument and exits 0;
//                            "empty": creates the last argument empty and exits 0;
//                            "fail": exits with status 1; "signal": ends itself with SIGKILL;
//                            "exit:N": writes nothing more and exits with status N;
//                            "hang": writes a few bytes to the last argument, then never ends by
//                            itself (it ignores SIGTERM, SIGINT and SIGHUP; ten minutes at most,
//                            so that a failed test leaves no process for good)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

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

    if (mode == "hang")
    {
        for (const auto ignored : { SIGTERM, SIGINT, SIGHUP })
            std::signal (ignored, SIG_IGN);

        std::ofstream (argv[argc - 1], std::ios::binary | std::ios::trunc) << "half a video";
        std::this_thread::sleep_for (std::chrono::minutes (10));
        return 3;
    }

    std::ofstream output (argv[argc - 1], std::ios::binary | std::ios::trunc);

    if (mode != "empty")
        output << "not really a video";

    return output ? 0 : 2;
}
