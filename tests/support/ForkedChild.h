#pragma once

#include <cstdint>
#include <functional>

namespace orlavo::test
{

// What a forked child did with its work.
struct ForkedRun
{
    int status = -1; // as waitpid gives it; -1 when the fork failed
    int64_t startBytes = 0; // resident memory as the work began
    int64_t peakBytes = 0; // the child's peak resident memory (its ru_maxrss)
    double workMilliseconds = 0.0; // the work's own time, for benchmarks; never asserted in tests
    double processorMilliseconds = 0.0; // the child's user and system time, likewise

    // Whether the work returned this code.
    bool returned (int code) const;

    // How far the child's resident memory rose above what it held as the work began.
    int64_t grownBytes() const { return peakBytes - startBytes; }
};

// Runs the work in a forked child of this process, which ends with the work's result as its exit
// code (without destructors or exit handlers), and waits for it. So the child's peak memory is
// the work's own, beside what the child had from this process. With addressSpaceBytes above 0 the
// child may map at most that much beyond what it has when it starts, so that work that would take
// more fails at once (std::bad_alloc, which ends the child with code 125) instead of taking the
// machine's memory. Only the forking thread runs in the child: the work must not wait for another
// thread of this process.
ForkedRun runInForkedChild (const std::function<int()>& work, int64_t addressSpaceBytes = 0);

} // namespace orlavo::test
