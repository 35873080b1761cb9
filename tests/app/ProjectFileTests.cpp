// The project file's save from more than one process at once: each save writes a temporary of its
// own, and a save that says it succeeded left its own text, whole, in the file.
#include "app/ProjectFile.h"

#include "support/MessageLoop.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orlavo
{
namespace
{
using Folder = test::ScratchFolder;

// A save in a process of its own: exits 0 when writeProjectText says it succeeded, 1 otherwise.
pid_t startSave (const juce::File& target, const std::string& text)
{
    const auto child = ::fork();

    if (child == 0)
        ::_exit (writeProjectText (target, text) ? 0 : 1);

    return child;
}

// Whether the save's process reported a success.
bool succeeded (pid_t child)
{
    int status = 0;

    if (::waitpid (child, &status, 0) != child)
        return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// A project's text that takes a while to write, different for each name.
std::string largeText (const std::string& name)
{
    return R"({"saved by":")" + name + R"(","padding":")" + std::string (48 * 1024 * 1024, name.front()) + "\"}";
}

std::string fileText (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    return bytes.toString().toStdString();
}

// Entries of the folder other than the target: a save's temporary.
bool holdsMoreThan (const juce::File& folder, const juce::File& target)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile() != target)
            return true;

    return false;
}

TEST (ProjectFileSave, TwoProcessesSavingOneFileAtOnceNeverReportAFalseSuccess)
{
    const Folder folder;
    const auto target = folder.file.getChildFile ("proj.olvp");
    const std::string texts[] { largeText ("first"), largeText ("second") };

    struct Case
    {
        const char* name;
        bool secondWhileTheFirstWrites; // else both start at once
    };

    const Case cases[] = {
        { "the second starts while the first writes", true },
        { "the second starts while the first writes, again", true },
        { "both start at once", false },
        { "both start at once, again", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (target.replaceWithText ("the old project"));

        const auto first = startSave (target, texts[0]);
        ASSERT_GT (first, 0);

        if (c.secondWhileTheFirstWrites)
        {
            ASSERT_TRUE (test::pumpUntil ([&]
                                          {
                                              return holdsMoreThan (folder.file, target);
                                          }))
                << "the first save's temporary";
        }

        const auto second = startSave (target, texts[1]);
        ASSERT_GT (second, 0);
        const bool outcomes[] { succeeded (first), succeeded (second) };

        // One of them at least put its text in place; whatever the file holds is a whole text of a
        // save that said it succeeded.
        EXPECT_TRUE (outcomes[0] || outcomes[1]);
        const auto held = fileText (target);
        const bool heldFirst = held == texts[0];
        const bool heldSecond = held == texts[1];
        EXPECT_TRUE ((heldFirst && outcomes[0]) || (heldSecond && outcomes[1]))
            << "the file holds " << held.size() << " bytes, the first's text: " << heldFirst << ", the second's: " << heldSecond
            << "; the first said it succeeded: " << outcomes[0] << ", the second: " << outcomes[1];

        EXPECT_FALSE (holdsMoreThan (folder.file, target)) << "a temporary was left";
    }
}

} // namespace
} // namespace orlavo
