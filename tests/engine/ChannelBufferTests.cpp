#include "engine/ChannelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orlavo
{
namespace
{
bool allZero (const ChannelBuffer& buffer)
{
    return std::all_of (buffer.data(), buffer.data() + buffer.size(), [] (float v)
                        {
                            return v == 0.0f;
                        });
}
} // namespace

// Sizes on both sides of the one above which fresh pages are populated on several threads (a
// track of about 95 s at 44100 Hz), each made fresh, written at both ends, then sized again
// within its pages and from fresh ones.
TEST (ChannelBuffer, FreshAndReusedBuffersOfEverySizeReadAsZerosAndKeepWhatIsWritten)
{
    for (const uint64_t size : { (uint64_t) 2, (uint64_t) 1000, (uint64_t) 1 << 20, ((uint64_t) 4 << 20) - 1,
                                 (uint64_t) 4 << 20, (uint64_t) 7'000'001 })
    {
        SCOPED_TRACE (size);
        ChannelBuffer buffer;

        ASSERT_TRUE (buffer.resizeZeroed (size));
        ASSERT_EQ (buffer.size(), size);
        EXPECT_TRUE (allZero (buffer));

        buffer.data()[0] = 1.0f;
        buffer.data()[size - 1] = -1.0f;
        EXPECT_EQ (buffer.data()[0], 1.0f);
        EXPECT_EQ (buffer.data()[size - 1], -1.0f);

        ASSERT_TRUE (buffer.resizeZeroed (size / 2 + 1)); // within the pages it holds
        EXPECT_TRUE (allZero (buffer));

        ASSERT_TRUE (buffer.resizeZeroed (size * 2)); // fresh pages
        ASSERT_EQ (buffer.size(), size * 2);
        EXPECT_TRUE (allZero (buffer));

        ASSERT_TRUE (buffer.resizeZeroed (0));
        EXPECT_EQ (buffer.size(), 0u);
    }
}

} // namespace orlavo
