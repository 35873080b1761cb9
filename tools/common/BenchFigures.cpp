/*
 * Times a piece of work over repeated runs, reduces the sorted times to a median and a 90th
 * percentile, and prints them as shares of a 16 ms frame. A benchmark can read the count with
 * runsFromArguments, stop on -1, then pass it to measureRuns and the figures to printFrameFigures.
 */
#include "tools/common/BenchFigures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orlavo
{

namespace
{
constexpr double frameMs = 16.0;
}

BenchFigures measureRuns (int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    times.reserve (static_cast<size_t> (runs));

    step(); // warm-up: caches, first allocations

    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        times.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }

    std::sort (times.begin(), times.end());
    const auto at = [&times] (double q)
    {
        // The index is q times the count, rounded down and clamped to the last. With ten times,
        // 0.5 picks index 5, the upper middle value rather than a mean, and 0.9 picks index 9.
        return times[std::min (times.size() - 1, static_cast<size_t> (q * static_cast<double> (times.size())))];
    };
    return { at (0.5), at (0.9) };
}

void printFrameFigures (const char* what, int labelWidth, int runs, BenchFigures f)
{
    std::printf ("%-*s runs %5d  median %8.3f ms (%5.1f %% of 16 ms)  p90 %8.3f ms (%5.1f %%)\n",
                 labelWidth, what, runs, f.median, 100.0 * f.median / frameMs, f.p90, 100.0 * f.p90 / frameMs);
}

int runsFromArguments (int argc, char** argv, const char* programName, int defaultRuns)
{
    int runs = defaultRuns;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
        {
            // atoi gives 0 for text that is not a number, so this turns it, or any negative count,
            // into 1.
            runs = std::max (1, std::atoi (argv[++i]));
        }
        else
        {
            std::fprintf (stderr, "usage: %s [--runs N]\n", programName);
            return -1;
        }
    }

    return runs;
}

} // namespace orlavo
