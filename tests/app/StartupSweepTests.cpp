// What a start of the application removes of what killed saves and exports left: saves and exports
// in processes of their own that are killed midway, the user's doings since, and journal records
// that cannot be read.
#include "app/StartupSweep.h"

#include "app/ProjectFile.h"
#include "platform/JournalledTemporary.h"
#include "support/MessageLoop.h"
#include "support/ScratchFolder.h"
#include "ui/export/ExportFiles.h"
#include "ui/export/ExportRules.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orlavo
{
namespace
{
using Folder = test::ScratchFolder;

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// The one entry of a folder other than the given name; juce::File() when there is none or more.
juce::File onlyOtherEntry (const juce::File& folder, const juce::String& name)
{
    juce::Array<juce::File> others;

    // Only the folder's direct entries count, files and folders alike. Zero or several others give
    // juce::File(), which the callers' ASSERT_NE then rejects.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName() != name)
            others.add (entry.getFile());

    return others.size() == 1 ? others[0] : juce::File();
}

// A real save of target in a process of its own, killed by the file-size limit once it has
// written its first kilobytes into its temporary: the temporary it leaves, or juce::File().
juce::File leftByAKilledSave (const juce::File& target)
{
    const auto child = ::fork();

    if (child == 0)
    {
        // With a 64 KiB file-size limit, the kernel sends SIGXFSZ to the write that would pass it,
        // and the default action ends the process. A 1 MiB text cannot fit, so the save dies
        // partway through its temporary. The zero core limit keeps a core file out of the folder.
        const rlimit limit { 64 * 1024, 64 * 1024 };
        const rlimit noCore { 0, 0 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        ::setrlimit (RLIMIT_CORE, &noCore);
        // _exit runs no destructors or atexit handlers; if the limit somehow did not trigger, the
        // exit code still reaches the check below.
        const auto saved = writeProjectText (target, std::string (1024 * 1024, ' '));
        ::_exit (saved ? 0 : 1);
    }

    int status = 0;
    EXPECT_EQ (::waitpid (child, &status, 0), child);
    // Only a death by SIGXFSZ counts; an exit with 0 or 1 would mean the save finished or failed
    // on its own.
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << "the save was killed midway";
    // The target still holds its text, so the single other entry is the temporary.
    return onlyOtherEntry (target.getParentDirectory(), target.getFileName());
}

// An export's temporary beside target, made in a process of its own that then ends without
// tidying up, as a killed export's would be.
juce::File leftByAKilledExport (const juce::File& target)
{
    const auto child = ::fork();

    if (child == 0)
    {
        // The child makes the temporary and its journal record, then leaves through _exit, so
        // nothing that made's destructor would do takes place.
        auto made = JournalledTemporary::create (
            target.getParentDirectory(), [&target] (uint32_t number)
            {
                return temporaryExportName (number, target);
            },
            defaultExportJournal());
        ::_exit (made.isValid() ? 0 : 1);
    }

    int status = 0;
    EXPECT_EQ (::waitpid (child, &status, 0), child);
    // Here success is a normal exit with 0, meaning the temporary was made.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    return onlyOtherEntry (target.getParentDirectory(), target.getFileName());
}

// Runs a start's sweep to its end.
void sweepAsAStartDoes()
{
    bool finished = false;
    // The sweep stays alive on the stack while the message loop is pumped. Its callback sets
    // finished, and pumpUntil reports false if that never happens.
    const StartupSweep sweep ([&finished]
                              {
                                  finished = true;
                              });
    EXPECT_TRUE (test::pumpUntil ([&finished]
                                  {
                                      return finished;
                                  }));
}

int recordsIn (const juce::File& journal)
{
    // Each entry of any kind in a journal folder counts as one record.
    return journal.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

TEST (StartupSweep, AKilledSavesOrExportsTemporaryGoesOnlyWhileItIsStillTheRecordedFile)
{
    const Folder folder;
    const auto elsewhere = folder.file.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto precious = elsewhere.getChildFile ("precious.dat");
    ASSERT_TRUE (precious.replaceWithText ("precious"));

    struct Case
    {
        const char* name;
        std::function<juce::File (const juce::File&)> leave; // the temporary left beside the target
        std::function<void (const juce::File&)> sinceThen; // what the user did to it
        mode_t kindKept; // 0: removed
    };

    // The same leave function serves several cases; each case runs in its own numbered folder, so
    // their temporaries cannot collide.
    const auto save = leftByAKilledSave;
    const auto exported = leftByAKilledExport;
    // Builds a sinceThen that unlinks the temporary and makes something new at the same path, a
    // different object from the one recorded.
    const auto replaced = [] (std::function<void (const std::string&)> make)
    {
        return [make] (const juce::File& file)
        {
            ::unlink (pathOf (file).c_str());
            make (pathOf (file));
        };
    };

    // Only the two untouched temporaries must go. A temporary that gained a second name by a hard
    // link, and each replacement, must stay as the kind listed.
    const Case cases[] = {
        { "a save's, as it was left", save, [] (const juce::File&) {}, 0 },
        { "an export's, as it was left", exported, [] (const juce::File&) {}, 0 },
        { "a save's, linked elsewhere since", save, [&] (const juce::File& file)
          {
              ::link (pathOf (file).c_str(), pathOf (elsewhere.getChildFile ("kept link")).c_str());
          },
          S_IFREG },
        { "a save's, replaced by the user's file", save, replaced ([] (const std::string& path)
                                                                   {
                                                                       juce::File (path).replaceWithText ("the user's own");
                                                                   }),
          S_IFREG },
        { "a save's, replaced by a link", save, replaced ([&] (const std::string& path)
                                                          {
                                                              ::symlink (pathOf (precious).c_str(), path.c_str());
                                                          }),
          S_IFLNK },
        { "a save's, replaced by a FIFO", save, replaced ([] (const std::string& path)
                                                          {
                                                              ::mkfifo (path.c_str(), 0600);
                                                          }),
          S_IFIFO },
        { "a save's, replaced by a folder", save, replaced ([] (const std::string& path)
                                                            {
                                                                ::mkdir (path.c_str(), 0700);
                                                            }),
          S_IFDIR },
    };

    std::vector<juce::File> left;

    // Every case is set up before the single sweep, so the sweep handles all records together.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        const auto place = folder.file.getChildFile (juce::String (static_cast<int> (i)));
        ASSERT_TRUE (place.createDirectory());
        const auto target = place.getChildFile ("proj.olvp");
        ASSERT_TRUE (target.replaceWithText ("the project"));
        left.push_back (c.leave (target));
        ASSERT_NE (left.back(), juce::File());
        c.sinceThen (left.back());
    }

    // Both journals must hold records beforehand, or the zero counts at the end would prove
    // nothing.
    ASSERT_GT (recordsIn (defaultSaveJournal()), 0);
    ASSERT_GT (recordsIn (defaultExportJournal()), 0);

    sweepAsAStartDoes();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        struct stat info
        {};
        // lstat does not follow links, so the symlink case is seen as S_IFLNK rather than as
        // precious.
        const bool exists = ::lstat (pathOf (left[i]).c_str(), &info) == 0;
        EXPECT_EQ (exists, c.kindKept != 0);

        if (exists)
        {
            EXPECT_EQ (info.st_mode & S_IFMT, c.kindKept);
        }

        // In every case the project itself must be untouched.
        EXPECT_EQ (left[i].getSiblingFile ("proj.olvp").loadFileAsString(), "the project");
    }

    // The hard link and the file the symlink pointed to, both outside the swept folders, must
    // survive.
    EXPECT_TRUE (elsewhere.getChildFile ("kept link").existsAsFile());
    EXPECT_EQ (precious.loadFileAsString(), "precious");

    // Every record is done with: its file went, or is no longer the recorded one.
    EXPECT_EQ (recordsIn (defaultSaveJournal()), 0);
    EXPECT_EQ (recordsIn (defaultExportJournal()), 0);
}

// Records that cannot be read, in both journals: each is the application's own file and goes;
// the user's file that each might name stays.
TEST (StartupSweep, RecordsThatCannotBeReadGoAndWhatTheyMightNameStays)
{
    const Folder folder;
    // A file of the user's, named the way projectSaveTemporaryName names a save's temporary.
    const auto usersFile = folder.file.getChildFile (projectSaveTemporaryName (0xbeef));
    ASSERT_TRUE (usersFile.replaceWithText ("the user's"));
    const auto usersExportLookAlike = folder.file.getChildFile (".orlavo-beef.mp4");
    ASSERT_TRUE (usersExportLookAlike.replaceWithText ("the user's too"));

    struct stat info
    {};
    ASSERT_EQ (::stat (pathOf (usersFile).c_str(), &info), 0);
    // A first line built from usersFile's device and inode, then two zero fields and a newline.
    // Several cases start from it so that they look close to a record naming that file.
    const auto identity = std::to_string (info.st_dev) + " " + std::to_string (info.st_ino) + " 0 0\n";

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& record, const juce::File& named)> make;
    };

    // Turns a byte maker into a make that writes those bytes as the record file and reports
    // whether the write succeeded.
    const auto text = [] (std::function<std::string (const juce::File&)> of)
    {
        return [of] (const juce::File& record, const juce::File& named)
        {
            const auto bytes = of (named);
            return record.replaceWithData (bytes.data(), bytes.size());
        };
    };

    const Case cases[] = {
        { "garbage", text ([] (const juce::File& named)
                           {
                               // Bytes that are not text, around the named path.
                               return "\x01\xfe garbage " + pathOf (named) + "\xff";
                           }) },
        { "cut short in its first line", text ([&] (const juce::File&)
                                               {
                                                   // Half of the identity line, so the first line never
                                                   // ends.
                                                   return identity.substr (0, identity.size() / 2);
                                               }) },
        { "10 MB", text ([&] (const juce::File& named)
                         {
                             // A plausible first line and path followed by 10 MiB of slashes, far
                             // beyond a normal record's size.
                             return identity + pathOf (named) + std::string (10 * 1024 * 1024, '/');
                         }) },
        { "empty", text ([] (const juce::File&)
                         {
                             return std::string();
                         }) },
        { "a link to the file", [] (const juce::File& record, const juce::File& named)
          {
              // The record is itself a symlink to the user's file; the checks at the end require
              // the link gone and the file it names kept.
              return ::symlink (pathOf (named).c_str(), pathOf (record).c_str()) == 0;
          } },
        { "a FIFO", [] (const juce::File& record, const juce::File&)
          {
              // Opening a FIFO for reading with default flags waits for a writer; the test
              // requires the sweep to finish and the FIFO to be gone.
              return ::mkfifo (pathOf (record).c_str(), 0600) == 0;
          } },
    };

    // The journal folders may not exist yet. Each journal gets all six cases, naming the save
    // look-alike in the save journal and the export look-alike in the other.
    for (const auto& journal : { defaultSaveJournal(), defaultExportJournal() })
    {
        ASSERT_TRUE (journal.createDirectory());
        const auto named = journal == defaultSaveJournal() ? usersFile : usersExportLookAlike;

        for (const auto& c : cases)
            ASSERT_TRUE (c.make (journal.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".record"), named)) << c.name;
    }

    sweepAsAStartDoes();

    for (const auto& journal : { defaultSaveJournal(), defaultExportJournal() })
    {
        SCOPED_TRACE (journal.getFullPathName());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // lstat must fail: the record itself is gone, even when it is a link or a FIFO.
            EXPECT_NE (::lstat (pathOf (journal.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".record")).c_str(), &info), 0);
        }
    }

    // The files that the records named keep their contents.
    EXPECT_EQ (usersFile.loadFileAsString(), "the user's");
    EXPECT_EQ (usersExportLookAlike.loadFileAsString(), "the user's too");
}

} // namespace
} // namespace orlavo
