#include "app/ProjectFile.h"
#include "model/ProjectLimits.h"
#include "support/FileCloseWatch.h"
#include "support/ForkedChild.h"
#include "tools/common/CraftedProjectText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace orlavo
{
namespace
{

using crafted::Nesting;
using crafted::nestedText;

constexpr int64_t mebibyte = 1024 * 1024;

class ProjectFileReading : public testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const std::string& text) const
    {
        folder.createDirectory();
        const auto file = folder.getChildFile ("project.olvp");
        EXPECT_TRUE (file.replaceWithData (text.data(), text.size()));
        return file;
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("project-read", "");
};

TEST_F (ProjectFileReading, NestingAloneIsRefusedWithNoMoreMemoryThanTheFileAndAFixedAllowance)
{
    // Each file is read in a child whose address space may grow by little more than the file:
    // a read that kept anything for every level fails there instead of taking the machine's memory.
    const size_t size = 32 * mebibyte;
    const struct
    {
        const char* what;
        Nesting shape;
        size_t levels;
        bool closed;
    } cases[] = {
        { "\"[\" alone", Nesting::arrays, size, false },
        { "nested arrays", Nesting::arrays, size / 2, true },
        { "nested objects", Nesting::objects, size / 6, true },
        { "arrays and objects in turn", Nesting::mixed, size / 4, true },
        { "objects alone, cut off", Nesting::objects, size / 5, false },
    };

    const auto limits = projectLimits();

    for (const auto& c : cases)
    {
        const auto file = write (nestedText (c.shape, c.levels, c.closed));
        const auto bytes = file.getSize();

        for (const bool stoppable : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (stoppable ? ", read with a stop flag" : ""));

            const auto run = test::runInForkedChild ([&file, &limits, stoppable]
                                                     {
                                                         const std::atomic<bool> stop { false };
                                                         const auto read = readProjectFile (file, limits, stoppable ? &stop : nullptr);
                                                         return read.outcome == ProjectFileRead::unreadable && read.reason == "nests deeper than the editor writes" ? 0 : 1;
                                                     },
                                                     bytes + 256 * mebibyte);

            EXPECT_TRUE (run.returned (0)) << "status " << run.status << " (125: out of memory)";
            EXPECT_LE (run.grownBytes(), bytes + 64 * mebibyte) << "the child's memory rose by " << run.grownBytes() / mebibyte << " MiB";
        }
    }
}

// Nesting past the bound in the file's first piece refuses it before the rest is read: a file of
// nesting many times that piece costs the child no more memory than a small one.
TEST_F (ProjectFileReading, NestingInTheFirstPieceIsRefusedBeforeTheRestIsRead)
{
    const auto file = write (nestedText (Nesting::arrays, 192 * mebibyte, false));
    const auto limits = projectLimits();

    const auto run = test::runInForkedChild ([&file, &limits]
                                             {
                                                 const std::atomic<bool> stop { false };
                                                 const auto read = readProjectFile (file, limits, &stop);
                                                 return read.outcome == ProjectFileRead::unreadable && read.reason == "nests deeper than the editor writes" ? 0 : 1;
                                             },
                                             file.getSize() + 256 * mebibyte);

    EXPECT_TRUE (run.returned (0)) << "status " << run.status << " (125: out of memory)";
    EXPECT_LE (run.grownBytes(), 64 * mebibyte) << "the child's memory rose by " << run.grownBytes() / mebibyte << " MiB";
}

TEST_F (ProjectFileReading, AStopWhileTheTextIsCountedEndsTheCount)
{
    // A text that only its end refuses: a count that ran on to the end would give that refusal.
    std::string text = crafted::projectText (R"({"extra":)" + crafted::listOf (12 * 1000 * 1000, "null", false) + "}");
    text.back() = '!';
    const auto file = write (text);
    text = {};

    const auto limits = projectLimits();
    std::atomic<bool> stop { false };
    test::FileCloseWatch watch (file.getFullPathName().toStdString());
    ProjectFileRead read;

    // The read has the whole text once it closes the file; the count comes next. Cancel on the
    // open's card sets the flag in the same way, from another thread.
    std::thread reader ([&]
                        {
                            read = readProjectFile (file, limits, &stop);
                        });
    const auto closed = watch.waitForClose (std::chrono::minutes (2));
    stop = true;
    reader.join();

    ASSERT_TRUE (closed);
    EXPECT_EQ (read.outcome, ProjectFileRead::unreadable);
    EXPECT_EQ (read.reason, "stopped");
    EXPECT_TRUE (read.document.is_null());
}

} // namespace
} // namespace orlavo
