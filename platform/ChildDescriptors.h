#pragma once

namespace orlavo
{

// The ways closeDescriptorsAboveStandardStreams can close descriptors, in the order it tries them.
enum class DescriptorClosing
{
    range, // the kernel closes whole ranges at once (close_range, Linux 5.9 and later)
    listing, // each descriptor that /proc/self/fd lists
    everyNumber // each number below the limit, open or not
};

// One past the highest descriptor number this process may open now (its open-files limit), for
// the last way of closing. Read it before the fork: the child must not look it up.
// Any thread.
int descriptorNumberLimit();

// For the child between its fork and its exec: closes every descriptor from 3 up except keep (-1
// keeps none), close-on-exec or not, so that the program inherits the standard streams and
// nothing else of this process: none of the files, sockets and pipes that the application, the
// framework or a library holds open. A file held by a program the user keeps running would
// otherwise stay allocated after its deletion, and its drive could not be unmounted.
//
// Tries the ways in the order of DescriptorClosing, from first on (a test starts at a later one),
// and returns the one that did it. Without /proc, descriptors numbered at or above limit (opened
// before the limit was lowered) stay open.
// Async-signal-safe and allocation-free: only system calls on the stack's own data.
DescriptorClosing closeDescriptorsAboveStandardStreams (int keep, int limit,
                                                        DescriptorClosing first = DescriptorClosing::range) noexcept;

} // namespace orlavo
