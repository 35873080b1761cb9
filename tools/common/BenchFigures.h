#pragma once

#include <functional>

namespace orlavo
{

// What the interface benchmarks print for one piece of work: its median time and 90th percentile,
// in milliseconds.
struct BenchFigures
{
    double median = 0.0;
    double p90 = 0.0;
};

// Runs step once to warm caches and first allocations, then times it runs times.
BenchFigures measureRuns (int runs, const std::function<void()>& step);

// One line: the figures and their share of the 16 ms between two frames, the label padded to
// labelWidth characters.
void printFrameFigures (const char* what, int labelWidth, int runs, BenchFigures figures);

// The run count from "--runs N" (at least 1), or defaultRuns without it; -1 after printing the
// usage line for any other argument.
int runsFromArguments (int argc, char** argv, const char* programName, int defaultRuns);

} // namespace orlavo
