// The asset store against the real local backend over loopback.
#include "support/DiagnosticCapture.h"
#include "support/LocalBackendProcess.h"
#include "support/TestUniverse.h"

#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "media/AudioFileCheck.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <unistd.h>

namespace orlavo
{
namespace
{
using test::deliverPostedMessages;
using test::LocalBackendProcess;
using test::pumpUntil;
using test::RecordingAlertPresenter;
using test::TestUniverse;

const std::string user = "store@orlavo.example";
const std::string password = "store-pass";
// The store writes this line to diagnostic output once for each download that fails; the tests
// count it with occurrences.
const std::string downloadFailureLine = "can't download at this url, display an alert!\n";

// Counts matches that do not overlap: the next search starts after the end of the previous match,
// so "aa" is found once in "aaa".
int occurrences (const std::string& text, const std::string& line)
{
    int count = 0;

    for (auto at = text.find (line); at != std::string::npos; at = text.find (line, at + line.size()))
        ++count;

    return count;
}

// Records what the store tells the onboarding page, from whichever thread it calls.
class RecordingDelegate final : public AssetManagerDelegate
{
public:
    // The store may call from its own threads, so every field sits behind the one mutex.
    // missingPackagesMessage counts as an outcome because a failed refresh ends with it instead of
    // assetsReady.
    void downloadProgress (const std::string& message, double fraction) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        messages.push_back ({ message, fraction });

        if (message == AssetManager::missingPackagesMessage)
            ++outcomes;
    }

    void assetsReady() override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++readyCount;
        ++outcomes;
    }

    // How many refreshes have ended, ready or failed.
    int ended() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return outcomes;
    }

    std::vector<std::pair<std::string, double>> progress() const
    {
        // Returns a copy, so a test can walk the list while the store keeps appending to it.
        const std::lock_guard<std::mutex> lock (mutex);
        return messages;
    }

    int ready() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return readyCount;
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<std::pair<std::string, double>> messages;
    int readyCount = 0;
    int outcomes = 0;
};

// Each test gets a fresh temporary root holding the universe's data and the asset folder, a
// backend process serving that data to one user, and a client pointed at it. Members are built in
// declaration order, so rootMade creates the root before universe and backend use paths under it.
class AssetStoreTest : public ::testing::Test
{
protected:
    juce::TemporaryFile root;
    bool rootMade = root.getFile().createDirectory();
    TestUniverse universe { root.getFile().getChildFile ("data") };
    juce::File assetFolder = root.getFile().getChildFile ("config/Orlavo/Assets");
    LocalBackendProcess backend { { "--user", user + ":" + password,
                                    "--data", universe.folder.getFullPathName().toStdString() } };
    // The client talks to the local backend's own address, so every request and file download
    // lands in its journal.
    BackendClient client { backend.baseAddress() };
    RecordingDelegate delegate;
    std::shared_ptr<RecordingAlertPresenter> presenter = std::make_shared<RecordingAlertPresenter>();

    void SetUp() override
    {
        bool signedIn = false;
        // The result is asserted right after the call, so login must have run its callback by the
        // time it returns.
        client.login (user, password, [&] (bool ok)
                      {
                          signedIn = ok;
                      });
        ASSERT_TRUE (signedIn);
    }

    std::unique_ptr<AssetManager> makeManager()
    {
        // Every manager shares the fixture's delegate and presenter, so counts such as ready() add
        // up across the managers of one test; after a second start, ready() is 2.
        auto manager = std::make_unique<AssetManager> (client, assetFolder);
        manager->setDelegate (&delegate);
        manager->getAlert().setPresenter (presenter);
        return manager;
    }

    // Refreshes and waits until the store has nothing left to do.
    void refreshAndWait (AssetManager& manager)
    {
        // Compared against the count before this refresh, because the delegate outlives each
        // manager.
        const int endedBefore = delegate.ended();
        manager.refresh();
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    return delegate.ended() != endedBefore;
                                }));
        // A refresh that reported twice, for example ready and then missing, fails here.
        EXPECT_EQ (delegate.ended(), endedBefore + 1) << "the refresh ends once";
        // The outcome alone is not the end of the work: the manager is waited on before files and
        // the journal are inspected.
        manager.waitUntilIdle();

        // Alerts are shown through the message loop.
        EXPECT_TRUE (deliverPostedMessages());
    }

    // The test universe's catalogue with the absolute addresses the backend serves, for tests that
    // change it and serve it as an override.
    nlohmann::json servedCatalogue() const
    {
        // A copy of the universe's catalogue. The relative sampleUrl and sonicLogoUrl of each
        // entry get the backend's base address in front, so an override serves addresses the store
        // can fetch.
        auto catalogue = universe.catalogue;
        const auto base = backend.baseAddress().toStdString();

        for (auto& s : catalogue["samples"])
            s["sampleUrl"] = base + s["sampleUrl"].get<std::string>();

        for (auto& p : catalogue["packages"])
            p["sonicLogoUrl"] = base + p["sonicLogoUrl"].get<std::string>();

        return catalogue;
    }

    int fileRequests()
    {
        int count = 0;

        // Every GET in the backend's journal counts as a file download here. The tests call
        // control("reset") before a second start, and then expect 0, which shows the count
        // starting again.
        for (const auto& entry : backend.journal())
            if (entry.value ("method", std::string()) == "GET")
                ++count;

        return count;
    }

    // Waits until the backend has been asked for a sample file.
    void waitForFirstFileRequest()
    {
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    return fileRequests() > 0;
                                }));
    }

    static Sample* sampleNamed (AssetManager& manager, const std::string& name)
    {
        // Looks at each package's sonic logo, then its samples. A name held by no package gives
        // nullptr, which is how a sample of a dropped package shows.
        for (auto& package : *manager.getPackages())
        {
            if (package.sonicLogo != nullptr && package.sonicLogo->name == name)
                return package.sonicLogo;

            for (auto* s : package.samples)
                if (s->name == name)
                    return s;
        }

        return nullptr;
    }

    juce::File stored (int package, const std::string& name) const
    {
        // The path where the store keeps the named file of that package, as TestUniverse computes
        // it.
        return TestUniverse::storedFile (assetFolder, package, name);
    }

    // Hidden partial downloads left anywhere in the asset folder.
    int partialFiles() const
    {
        int count = 0;

        // Searches the subfolders too; any hidden file found once the store is idle counts as a
        // download left behind.
        for (const auto& entry : juce::RangedDirectoryIterator (assetFolder, true, "*", juce::File::findFiles))
            if (entry.isHidden())
                ++count;

        return count;
    }
};

TEST_F (AssetStoreTest, AFreshFolderIsFilledAndTheNextStartDownloadsNothing)
{
    ASSERT_TRUE (stored (2, "bass.wav").getParentDirectory().createDirectory());
    // Planted before the first refresh, so the store finds it already on disk and must delete it,
    // since the catalogue lists only the mp3 of that name.
    ASSERT_TRUE (test::writeWav (stored (2, "bass.wav"), 0.1)); // a leftover twin of bass.mp3

    {
        auto manager = makeManager();
        refreshAndWait (*manager);
        ASSERT_EQ (delegate.ready(), 1);

        // Queued package by package, each package's samples then its sonic logo, and started
        // from the end: the last package's logo comes first, the first package's file last.
        std::vector<std::string> expectedOrder;
        // The reverse of universe.downloads, matching the order described above.
        for (auto it = universe.downloads.rbegin(); it != universe.downloads.rend(); ++it)
            expectedOrder.push_back (TestUniverse::filePath (it->second));

        std::vector<std::string> fetched;
        // The GET paths in the order the backend received them. The comparison is exact, so an
        // extra or repeated fetch also fails.
        for (const auto& entry : backend.journal())
            if (entry.value ("method", std::string()) == "GET")
                fetched.push_back (entry.value ("path", std::string()));

        EXPECT_EQ (fetched, expectedOrder);

        for (const auto& [package, name] : universe.downloads)
        {
            SCOPED_TRACE (name);
            EXPECT_TRUE (stored (package, name).existsAsFile());
            auto* sample = sampleNamed (*manager, name);

            // The logo of the package without samples is still downloaded and stored, but no
            // package left in the manager holds it.
            if (name == TestUniverse::droppedPackageLogo)
            {
                EXPECT_EQ (sample, nullptr) << "its package has no samples and is dropped";
                continue;
            }

            ASSERT_NE (sample, nullptr);
            EXPECT_EQ (sample->localPath, stored (package, name).getFullPathName().toStdString());
            EXPECT_GT (sample->length, 0u);
            // Each resolved sample carries its path, a non-zero length in frames and the file's
            // rate read from disk.
            EXPECT_EQ (sample->fileRate, 44100.0);
        }

        // kick.mp3 is kick.wav encoded: its length is its sound's, without the delay and
        // padding its encoder put around it, as the engine reads it.
        ASSERT_NE (sampleNamed (*manager, "kick.mp3"), nullptr);
        EXPECT_EQ (sampleNamed (*manager, "kick.mp3")->length, sampleNamed (*manager, "kick.wav")->length);

        EXPECT_FALSE (stored (9, "orphan.wav").exists()) << "a sample of no package is never downloaded";
        EXPECT_FALSE (stored (2, "bass.wav").exists()) << "the leftover twin of an mp3 is deleted";
        EXPECT_TRUE (stored (2, "kick.wav").existsAsFile()) << "a twin the catalogue names is kept";
        EXPECT_EQ (partialFiles(), 0);

        // The package without samples is dropped; the first one left is current.
        ASSERT_EQ (manager->getPackages()->size(), 2u);
        ASSERT_NE (manager->getCurrentPackage(), nullptr);
        // Package 2 is the first package left after the empty one is dropped.
        EXPECT_EQ (manager->getCurrentPackage()->id, 2);

        // Progress: finished jobs over all jobs (0 during the first download), never falling,
        // ending at 1.
        const auto progress = delegate.progress();
        ASSERT_FALSE (progress.empty());
        EXPECT_EQ (progress.front().second, 0.0);
        // The number of jobs is the number of downloads, so each fraction times it must be a whole
        // number; with 8 jobs, 0.375 would mean 3 done.
        const auto jobs = (double) universe.downloads.size();
        double previous = 0.0;

        for (const auto& [message, fraction] : progress)
        {
            EXPECT_EQ (message, AssetManager::downloadingMessage);
            EXPECT_GE (fraction, previous);
            EXPECT_LE (fraction, 1.0);
            EXPECT_NEAR (fraction * jobs, std::round (fraction * jobs), 1e-9) << "a whole number of jobs done";
            previous = fraction;
        }

        EXPECT_EQ (progress.back().second, 1.0);
        EXPECT_TRUE (presenter->boxes.empty()) << presenter->text();
    }

    // Resets the backend's journal, so fileRequests now counts only the second start over the same
    // asset folder.
    backend.control ("reset");
    auto nextStart = makeManager();
    // Every file is already present, so this start is ready without one GET and still reports
    // progress 1.
    refreshAndWait (*nextStart);
    ASSERT_EQ (delegate.ready(), 2);
    EXPECT_EQ (fileRequests(), 0);
    EXPECT_EQ (delegate.progress().back().second, 1.0);
    ASSERT_NE (nextStart->getCurrentPackage(), nullptr);
    EXPECT_EQ (nextStart->getCurrentPackage()->samples.size(), 4u);
    EXPECT_FALSE (sampleNamed (*nextStart, "pad.wav")->localPath.empty());
}

TEST_F (AssetStoreTest, BrokenDownloadsAreNeverKeptAndTheRestIsUsable)
{
    // Each broken file fails in a different way, and only the 404 fails as a download.
    const std::map<std::string, std::string> faults {
        { "kick.wav", "missing" }, // 404
        { "pad.wav", "text" }, // status 200, but no audio
        { "crash.wav", "truncated" }, // status 200, half a WAV file
        { "bass.mp3", "truncated" }, // status 200, half an MP3 file
    };

    for (const auto& [name, fault] : faults)
        backend.control ("file-fault", { { "path", TestUniverse::filePath (name) }, { "fault", fault } });

    const test::DiagnosticCapture output;
    auto manager = makeManager();
    refreshAndWait (*manager);
    ASSERT_EQ (delegate.ready(), 1);

    // Only the 404 is a failed download; the others arrive with status 200 and are caught later.
    EXPECT_EQ (occurrences (output.text(), downloadFailureLine), 1) << output.text();

    for (const auto& [package, name] : universe.downloads)
    {
        SCOPED_TRACE (name);
        auto* sample = sampleNamed (*manager, name);

        if (name == TestUniverse::droppedPackageLogo)
            continue;

        ASSERT_NE (sample, nullptr);
        const bool broken = faults.count (name) > 0;
        // A broken file is not left on disk, and its sample has an empty path and zero length. A
        // sound file has all three the other way.
        EXPECT_EQ (stored (package, name).exists(), ! broken);
        EXPECT_EQ (sample->localPath.empty(), broken);
        EXPECT_EQ (sample->length == 0, broken);
    }

    EXPECT_EQ (partialFiles(), 0);
    ASSERT_NE (manager->getCurrentPackage(), nullptr);
    EXPECT_EQ (manager->getCurrentPackage()->id, 2) << "a package is never dropped for missing files";

    // The next start fetches exactly the broken files again.
    backend.control ("reset");
    auto nextStart = makeManager();
    refreshAndWait (*nextStart);
    EXPECT_EQ (fileRequests(), (int) faults.size());

    for (const auto& [name, fault] : faults)
        EXPECT_FALSE (sampleNamed (*nextStart, name)->localPath.empty()) << name;
}

TEST_F (AssetStoreTest, FilesOutsideTheAssetFolderAndOtherAddressesAreRefused)
{
    // The package folder of "Beta" is a link to a folder outside the asset folder, and a
    // sample file of "Alpha" is a link to a file outside it.
    const auto outside = root.getFile().getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (test::writeWav (outside.getChildFile ("hit.wav"), 0.1));
    ASSERT_TRUE (assetFolder.createDirectory());
    // Package folder 3 becomes a link to outside, so anything written there would land outside the
    // asset folder.
    ASSERT_TRUE (outside.createSymbolicLink (assetFolder.getChildFile ("3"), true));
    ASSERT_TRUE (stored (2, "crash.wav").getParentDirectory().createDirectory());
    // The crash.wav path inside package 2's folder is a link to outside/hit.wav.
    ASSERT_TRUE (outside.getChildFile ("hit.wav").createSymbolicLink (stored (2, "crash.wav"), true));

    // Addresses the store must not fetch, and a name the catalogue reader refuses.
    auto catalogue = servedCatalogue();

    catalogue["samples"][0]["sampleUrl"] = "file://" + outside.getChildFile ("hit.wav").getFullPathName().toStdString(); // kick.wav
    catalogue["samples"][1]["sampleUrl"] = "ftp://127.0.0.1/bass.mp3"; // bass.mp3
    catalogue["samples"][3]["name"] = "../escape.wav"; // kick.mp3
    // The backend serves this catalogue in place of the universe's own.
    backend.control ("override", { { "path", "api/private/assets" }, { "status", 200 }, { "body", catalogue.dump() } });

    auto manager = makeManager();
    refreshAndWait (*manager);
    ASSERT_EQ (delegate.ready(), 1);

    // Nothing outside the asset folder was written, read or deleted.
    EXPECT_TRUE (outside.getChildFile ("hit.wav").existsAsFile());
    // pad.wav belongs to package 3, so a download through the linked folder would have created it
    // here.
    EXPECT_FALSE (outside.getChildFile ("pad.wav").exists());
    EXPECT_FALSE (root.getFile().getChildFile ("config/Orlavo/escape.wav").exists());
    EXPECT_TRUE (sampleNamed (*manager, "hit.wav")->localPath.empty());
    EXPECT_TRUE (sampleNamed (*manager, "pad.wav")->localPath.empty());
    EXPECT_TRUE (sampleNamed (*manager, "crash.wav")->localPath.empty());

    // Neither the file: nor the ftp: address was fetched.
    EXPECT_FALSE (stored (2, "kick.wav").exists());
    EXPECT_FALSE (stored (2, "bass.mp3").exists());

    // Because the file: address replaced kick.wav's own, the backend is never asked for it at all.
    for (const auto& entry : backend.journal())
        EXPECT_NE (entry.value ("path", std::string()), "files/kick.wav");

    // One box for the files refused by the store and the reader alike, naming each of them.
    ASSERT_EQ (presenter->boxes.size(), 1u) << presenter->text();
    const auto boxes = presenter->text();
    for (const auto* name : { "hit.wav", "pad.wav", "crash.wav", "escape.wav" })
        EXPECT_TRUE (boxes.contains (name)) << name << " in " << boxes;

    EXPECT_TRUE (boxes.startsWith ("Unreferenced Audio File")) << boxes;

    // The rest of the universe is usable.
    EXPECT_FALSE (sampleNamed (*manager, "logo2.wav")->localPath.empty());
    EXPECT_FALSE (sampleNamed (*manager, "logo3.mp3")->localPath.empty());
}

TEST_F (AssetStoreTest, ThousandsOfRefusedNamesShareOneBoxAndGetALineEach)
{
    // 2,000 samples of the package "Alpha" whose names the store cannot use, besides its own.
    auto catalogue = servedCatalogue();

    const std::vector<std::string> forms { "../x", "a/b", "c:d", ".." };
    std::vector<std::string> refused;

    // The four forms repeat in turn; the fourth is taken bare, the others get the index and
    // ".wav". Indexes 0 to 3 give "../x0.wav", "a/b1.wav", "c:d2.wav" and "..", so ".." comes up
    // 2000 / 4 = 500 times.
    for (size_t i = 0; i < 2000; ++i)
    {
        refused.push_back (forms[i % forms.size()] + (i % forms.size() == 3 ? "" : std::to_string (i) + ".wav"));
        // Each copy of sample 0 gets its refused name and its own id, 1000 + i, so none replaces
        // another.
        auto sample = catalogue["samples"][0];
        sample["name"] = refused.back();
        sample["id"] = 1000 + (int) i;
        catalogue["samples"].push_back (sample);
    }

    backend.control ("override", { { "path", "api/private/assets" }, { "status", 200 }, { "body", catalogue.dump() } });

    const test::DiagnosticCapture output;
    auto manager = makeManager();
    refreshAndWait (*manager);
    ASSERT_EQ (delegate.ready(), 1);

    // One box: the count, the first names, how many more.
    ASSERT_EQ (presenter->boxes.size(), 1u);
    const auto& box = presenter->boxes.front();
    EXPECT_EQ (box.title, "Unreferenced Audio File");
    EXPECT_TRUE (box.onMessageThread);
    EXPECT_TRUE (box.message.startsWith ("2000 sample files were refused:")) << box.message;
    // 2000 refused minus the Alert::reportsNamed named in the box leaves 1995.
    EXPECT_TRUE (box.message.endsWith ("... and 1995 more.")) << box.message;

    for (size_t i = 0; i < Alert::reportsNamed; ++i)
        EXPECT_TRUE (box.message.contains ("File : " + refused[i] + " / not a plain file name\n")) << refused[i];

    EXPECT_FALSE (box.message.contains (refused[Alert::reportsNamed] + " /"));

    // One diagnostic line each.
    const auto text = output.text();

    // The 500 bare ".." entries each write the same line, so that line appears 500 times; every
    // other name is unique.
    for (const auto& name : refused)
        EXPECT_EQ (occurrences (text, "Unreferenced Audio File: File : " + name + " / not a plain file name\n"),
                   name == ".." ? 500 : 1)
            << name;

    // The store is usable: the universe's own files are in, nothing lies outside the folder.
    EXPECT_FALSE (sampleNamed (*manager, "kick.wav")->localPath.empty());
    EXPECT_FALSE (sampleNamed (*manager, "pad.wav")->localPath.empty());
    // "../x0.wav" would have resolved to this path, one level above the asset folder.
    EXPECT_FALSE (root.getFile().getChildFile ("config/Orlavo/x0.wav").exists());
    EXPECT_EQ (manager->getPackages()->size(), 2u);

    // A second refresh gathers its own refusals afresh.
    manager->refresh();
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return delegate.ended() == 2;
                            }));
    manager->waitUntilIdle();
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_EQ (presenter->boxes.size(), 2u);
    EXPECT_TRUE (presenter->boxes.back().message.startsWith ("2000 sample files were refused:"));
}

TEST_F (AssetStoreTest, EveryKindOfReportOfARefreshSharesOneBoxThatCountsEachKind)
{
    // Besides the universe's own: 2,000 samples that lack "gain", 2,000 of a type that is not
    // known and one whose name the store refuses, all of a package the catalogue does not list
    // (so nothing is fetched for them).
    auto catalogue = servedCatalogue();
    // A complete sample of package 99, which the catalogue does not list, so nothing is fetched
    // for it and it only produces reports.
    const auto sample = [] (int id, const std::string& name, const std::string& type)
    {
        return nlohmann::json { { "gain", 0 }, { "id", id }, { "instruments", "" }, { "isTheme", 0 }, { "loopIn", "" }, { "loopOut", "" }, { "name", name }, { "package", 99 }, { "parts", "" }, { "riserPoint", "" }, { "sampleUrl", "" }, { "subType", "drums" }, { "transients", "" }, { "type", type } };
    };

    for (int i = 0; i < 2000; ++i)
    {
        auto lacking = sample (1000 + i, "j" + std::to_string (i), "loop");
        // Without "gain" the sample produces a Json Error report.
        lacking.erase ("gain");
        catalogue["samples"].push_back (lacking);
    }

    // "Loopy" is not a known type, so each of these produces an Unknow Sample Type report.
    for (int i = 0; i < 2000; ++i)
        catalogue["samples"].push_back (sample (3000 + i, "t" + std::to_string (i), "Loopy"));

    catalogue["samples"].push_back (sample (5000, "../x.wav", "loop"));
    backend.control ("override", { { "path", "api/private/assets" }, { "status", 200 }, { "body", catalogue.dump() } });

    const test::DiagnosticCapture output;
    auto manager = makeManager();
    refreshAndWait (*manager);
    ASSERT_EQ (delegate.ready(), 1);

    // Exactly one box, each kind counted in the order it first came, with its first messages.
    ASSERT_EQ (presenter->boxes.size(), 1u) << presenter->text().substring (0, 2000);
    const auto& box = presenter->boxes.front();
    EXPECT_TRUE (box.onMessageThread);
    // Titles are joined in the order each kind first arrived: the missing keys, then the types,
    // then the name.
    EXPECT_EQ (box.title, "Json Error / Unknow Sample Type / Unreferenced Audio File");

    const std::vector<std::string> expectedParts {
        "2000 keys were missing from the catalogue:\nCannot find key gain\nCannot find key gain\nCannot find key gain\n"
        "Cannot find key gain\nCannot find key gain\n... and 1995 more.",
        "2000 sample types were not known:\nFile : t0 / type : Loopy\nFile : t1 / type : Loopy\nFile : t2 / type : Loopy\n"
        "File : t3 / type : Loopy\nFile : t4 / type : Loopy\n... and 1995 more.",
        "1 sample file was refused:\nFile : ../x.wav / not a plain file name",
    };
    // Each kind names its first five messages and counts the rest; kinds are separated by one
    // blank line. A kind with one report still gets the counted form here, because the box holds
    // more than one report.
    EXPECT_EQ (box.message.toStdString(), expectedParts[0] + "\n\n" + expectedParts[1] + "\n\n" + expectedParts[2]);

    // A diagnostic line for each report.
    const auto text = output.text();
    // The 2000 missing-key reports share one text, so the same line appears 2000 times.
    EXPECT_EQ (occurrences (text, "Json Error: Cannot find key gain\n"), 2000);

    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ (occurrences (text, "Unknow Sample Type: File : t" + std::to_string (i) + " / type : Loopy\n"), 1) << i;

    EXPECT_EQ (occurrences (text, "Unreferenced Audio File: File : ../x.wav / not a plain file name\n"), 1);

    // The store is usable.
    EXPECT_FALSE (sampleNamed (*manager, "kick.wav")->localPath.empty());
    EXPECT_EQ (manager->getPackages()->size(), 2u);
}

TEST_F (AssetStoreTest, ASingleReportOfARefreshShowsAsItsOwnBox)
{
    const struct
    {
        // With a key, that key is erased from the sample; with nullptr only the type is set, so
        // the row tests an unknown type alone.
        const char* key; // taken out of one sample, or a type given to it
        const char* type;
        const char* title;
        const char* message;
    } rows[] = {
        { "gain", "loop", "Json Error", "Cannot find key gain" },
        { nullptr, "Loopy", "Unknow Sample Type", "File : odd.wav / type : Loopy" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.message);
        auto catalogue = servedCatalogue();
        auto odd = catalogue["samples"][0];
        odd["name"] = "odd.wav";
        odd["id"] = 900;
        // A package the catalogue does not list, so the odd sample makes only its report and is
        // never fetched.
        odd["package"] = 99;
        odd["type"] = row.type;

        if (row.key != nullptr)
            odd.erase (row.key);

        catalogue["samples"].push_back (odd);
        backend.control ("override", { { "path", "api/private/assets" }, { "status", 200 }, { "body", catalogue.dump() } });

        // The presenter is shared by both rows, so it is cleared before each.
        presenter->boxes.clear();
        auto manager = makeManager();
        refreshAndWait (*manager);

        // As the only report of its refresh, it shows with its own title and bare text, not in the
        // counted form.
        ASSERT_EQ (presenter->boxes.size(), 1u) << presenter->text();
        EXPECT_EQ (presenter->boxes[0].title, row.title);
        EXPECT_EQ (presenter->boxes[0].message, row.message);
    }
}

TEST_F (AssetStoreTest, DownloadAddressesNearAMegabyteAreFetchedAsGivenWithoutTheFrameworksParsing)
{
    // Shapes whose parsing by juce::URL costs the square of their length: minutes for these.
    const struct
    {
        const char* name;
        std::string tail;
        bool fetched; // a query this long is refused; the fragment is never sent
    } rows[] = {
        { "a query of ampersands", "?" + std::string (900000, '&'), false },
        { "a fragment of escapes", "#" + juce::String::repeatedString ("%41", 300000).toStdString(), true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Removed for each row, so kick.wav is not found already present and must be downloaded.
        assetFolder.deleteRecursively();
        auto catalogue = servedCatalogue();

        for (auto& sample : catalogue["samples"])
            if (sample["name"] == "kick.wav")
                sample["sampleUrl"] = sample["sampleUrl"].get<std::string>() + row.tail;

        backend.control ("override", { { "path", "api/private/assets" }, { "status", 200 }, { "body", catalogue.dump() } });

        const test::DiagnosticCapture output;
        auto manager = makeManager();
        refreshAndWait (*manager);
        // ready() adds up across rows, so it is the row's index plus one; &row - rows is 0 for the
        // first row and 1 for the second.
        ASSERT_EQ (delegate.ready(), (int) (&row - rows) + 1);

        // The query row is refused and leaves kick.wav without a path. The fragment row is
        // fetched, and every other file resolves either way.
        EXPECT_EQ (sampleNamed (*manager, "kick.wav")->localPath.empty(), ! row.fetched);
        EXPECT_FALSE (sampleNamed (*manager, "pad.wav")->localPath.empty());
    }
}

TEST_F (AssetStoreTest, ALargeCatalogueWhoseFilesArePresentIsReadyWithEverySampleInItsPackage)
{
    // 3,000 samples over 60 packages, given round the packages in turn, every file already in the
    // asset folder (hard links to one short WAV) and every sonic logo too. (The catalogue goes
    // to the backend as a control request, which takes at most 1 MiB.)
    constexpr int packageCount = 60;
    constexpr int sampleCount = 3000;
    const auto source = root.getFile().getChildFile ("one.wav");
    ASSERT_TRUE (test::writeWav (source, 0.05));
    const auto link = [&] (const juce::File& target)
    {
        // POSIX link makes a hard link and returns 0 on success, so every file is the same short
        // WAV without copying it.
        return ::link (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    };

    nlohmann::json catalogue { { "packages", nlohmann::json::array() }, { "samples", nlohmann::json::array() } };
    const std::string url = "http://127.0.0.1:9/x"; // never fetched

    for (int p = 1; p <= packageCount; ++p)
    {
        const auto logo = "logo" + std::to_string (p) + ".wav";
        catalogue["packages"].push_back ({ { "id", p }, { "name", "U" + std::to_string (p) }, { "brand", "B" }, { "tempo", 120 }, { "sonicLogo", logo }, { "sonicLogoUrl", url }, { "introParts", "" }, { "climaxParts", "" } });
        ASSERT_TRUE (assetFolder.getChildFile (juce::String (p)).createDirectory());
        // The logo is linked directly under the asset folder, not in the package's folder.
        ASSERT_TRUE (link (assetFolder.getChildFile (logo)));
    }

    for (int s = 0; s < sampleCount; ++s)
    {
        const auto name = "s" + std::to_string (s) + ".wav";
        // Packages in turn by steps of 7: s = 0 goes to 1, s = 1 to 8, s = 9 to 1 + 63 % 60 = 4.
        // Since 7 and 60 share no factor, each package gets 3000 / 60 = 50 samples.
        const int package = 1 + (s * 7) % packageCount;
        catalogue["samples"].push_back ({ { "id", s }, { "name", name }, { "type", "loop" }, { "subType", "drums" }, { "package", package }, { "loopIn", "" }, { "loopOut", "" }, { "gain", 0 }, { "parts", "" }, { "instruments", "" }, { "riserPoint", "" }, { "isTheme", 0 }, { "transients", "" }, { "sampleUrl", url } });
        ASSERT_TRUE (link (stored (package, name)));
    }

    backend.control ("override", { { "path", "api/private/assets" }, { "status", 200 }, { "body", catalogue.dump() } });

    auto manager = makeManager();
    refreshAndWait (*manager);
    ASSERT_EQ (delegate.ready(), 1);
    EXPECT_EQ (fileRequests(), 0) << "every file is present";
    EXPECT_TRUE (presenter->boxes.empty()) << presenter->text();

    // Every package keeps its samples, in catalogue order, each resolved.
    const auto* packages = manager->getPackages();
    ASSERT_EQ (packages->size(), (size_t) packageCount);
    // No package is dropped, and the first one in the list is current.
    EXPECT_EQ (manager->getCurrentPackage(), &packages->front());

    for (const auto& package : *packages)
    {
        SCOPED_TRACE (package.id);
        ASSERT_EQ (package.samples.size(), (size_t) (sampleCount / packageCount));
        ASSERT_NE (package.sonicLogo, nullptr);
        EXPECT_FALSE (package.sonicLogo->localPath.empty());
        int previousId = -1;

        for (const auto* sample : package.samples)
        {
            EXPECT_EQ (sample->package, package.id);
            // The catalogue gives ids in increasing order, so rising ids show that each package
            // keeps catalogue order.
            EXPECT_GT (sample->id, previousId);
            previousId = sample->id;
            EXPECT_EQ (sample->localPath, stored (package.id, sample->name).getFullPathName().toStdString());
            EXPECT_GT (sample->length, 0u);
        }
    }
}

TEST (AlertSummary, OneRefusalIsShownAsItIsAndManyAreCountedWithTheFirstNamed)
{
    const std::string longName (1000, 'n');
    const struct
    {
        std::vector<std::string> first;
        size_t count;
        std::string expected;
    } rows[] = {
        { { "File : ../a.wav / not a plain file name" }, 1, "File : ../a.wav / not a plain file name" },
        { { "A", "B" }, 2, "2 sample files were refused:\nA\nB" },
        { { "A", "B" }, 7, "7 sample files were refused:\nA\nB\n... and 5 more." },
        { { longName }, 2, "2 sample files were refused:\n" + std::string (160, 'n') + "...\n... and 1 more." },
    };

    for (const auto& row : rows)
    {
        // reportSummary with one kind only. A single report keeps its full text, while counted
        // forms cut a name longer than 160 characters and add "...".
        const auto box = reportSummary ({ GatheredReports { unreferencedAudioFileAlert, row.count, row.first } });
        EXPECT_EQ (box.title, "Unreferenced Audio File");
        EXPECT_EQ (box.message, row.expected);
    }
}

TEST_F (AssetStoreTest, APackageFolderThatCannotBeMadeIsReportedAndTheRestIsUsable)
{
    // A plain file stands where the folder of package 3 ("Beta": pad.wav, hit.wav) belongs.
    ASSERT_TRUE (assetFolder.createDirectory());
    // A plain file takes the place of package 3's folder, so that folder cannot be created.
    ASSERT_TRUE (assetFolder.getChildFile ("3").replaceWithText ("in the way"));

    const test::DiagnosticCapture output;
    auto manager = makeManager();
    refreshAndWait (*manager);
    ASSERT_EQ (delegate.ready(), 1);

    // The line appears once for each of package 3's two samples.
    EXPECT_EQ (occurrences (output.text(), "can't create directory\n"), 2) << output.text();
    // The file in the way is neither replaced nor changed.
    EXPECT_EQ (assetFolder.getChildFile ("3").loadFileAsString(), "in the way");

    for (const auto* name : { "pad.wav", "hit.wav" })
        EXPECT_TRUE (sampleNamed (*manager, name)->localPath.empty()) << name;

    EXPECT_FALSE (sampleNamed (*manager, "kick.wav")->localPath.empty());
    // The logo3.mp3 check shows that package 3's logo still resolves although its folder could not
    // be made.
    EXPECT_FALSE (sampleNamed (*manager, "logo3.mp3")->localPath.empty());
    EXPECT_EQ (manager->getPackages()->size(), 2u) << "a package is never dropped for missing files";
    EXPECT_EQ (partialFiles(), 0);
}

TEST_F (AssetStoreTest, AFailedAssetListLeavesTheMissingPackagesMessage)
{
    struct Case
    {
        const char* name;
        nlohmann::json control;
        const char* command;
    };

    const std::vector<Case> cases {
        { "server error", { { "path", "api/private/assets" }, { "status", 500 } }, "override" },
        { "reply cut short", { { "mode", "truncated" } }, "catalogue" },
        { "package without brand", { { "mode", "missing-brand" } }, "catalogue" },
        { "no samples array", { { "path", "api/private/assets" }, { "status", 200 }, { "body", R"({"packages":[]})" } }, "override" },
        { "a sample holding a list", { { "path", "api/private/assets" }, { "status", 200 }, { "body", [this]
                                                                                              {
                                                                                                  auto catalogue = servedCatalogue();
                                                                                                  catalogue["samples"][0]["extra"] = nlohmann::json::array ({ 1 });
                                                                                                  return catalogue.dump();
                                                                                              }() } },
          "override" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset first, so the previous case's override or mode does not carry over.
        backend.control ("reset");
        backend.control (c.command, c.control);
        const int readyBefore = delegate.ready();

        auto manager = makeManager();
        refreshAndWait (*manager);

        // A failed list never calls assetsReady: the count stays where it was.
        EXPECT_EQ (delegate.ready(), readyBefore) << "the onboarding never becomes ready";
        ASSERT_FALSE (delegate.progress().empty());
        // The last progress message must be the missing-packages message with fraction 0.
        EXPECT_EQ (delegate.progress().back(), std::make_pair (std::string (AssetManager::missingPackagesMessage), 0.0));
        EXPECT_TRUE (manager->getPackages() == nullptr || manager->getPackages()->empty());
        EXPECT_EQ (manager->getCurrentPackage(), nullptr);
        // Nothing is fetched once the list has failed.
        EXPECT_EQ (fileRequests(), 0);
    }
}

TEST_F (AssetStoreTest, QuittingDuringADownloadStopsCleanly)
{
    // Every file answers slowly, so the manager goes while a download is under way.
    for (const auto& [package, name] : universe.downloads)
        backend.control ("override", { { "path", TestUniverse::filePath (name) }, { "delayMs", 400 } });

    auto manager = makeManager();
    manager->refresh();

    waitForFirstFileRequest();

    ASSERT_GT (fileRequests(), 0);
    const auto started = juce::Time::getMillisecondCounter();
    // Destroying the manager must return within 5 s even though downloads are under way.
    manager = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);

    EXPECT_EQ (delegate.ready(), 0);
    EXPECT_EQ (partialFiles(), 0);
    // Waits for the client's outstanding requests before the test ends and the fixture's members
    // are destroyed.
    client.waitForPendingRequests();
}

TEST_F (AssetStoreTest, ASilentServerNeitherHoldsUpQuittingNorStopsTheStore)
{
    // The first file asked for (the last package's logo) gets no answer for a long time.
    const auto silentFile = TestUniverse::filePath (universe.downloads.back().second);
    // times 1 holds up only the next request for that path.
    backend.control ("override", { { "path", silentFile }, { "delayMs", 30000 }, { "times", 1 } });

    {
        auto manager = makeManager();
        manager->refresh();

        waitForFirstFileRequest();

        // The server journals a request before it starts the delay: the download is waiting
        // for the reply now.
        ASSERT_GT (fileRequests(), 0);

        const auto started = juce::Time::getMillisecondCounter();
        manager = nullptr;
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u) << "quitting waited for the server";
        EXPECT_EQ (partialFiles(), 0);
    }

    // A server that stays silent ends that download as failed; the others go on.
    backend.control ("override", { { "path", silentFile }, { "delayMs", 30000 }, { "times", 1 } });
    const auto started = juce::Time::getMillisecondCounter();
    auto manager = makeManager();
    refreshAndWait (*manager);
    // The whole refresh ends well before the 30 s delay would, so the silent download was given up
    // and the others went on.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 25000u);
    ASSERT_EQ (delegate.ready(), 1);
    EXPECT_FALSE (stored (-1, universe.downloads.back().second).exists());
    EXPECT_FALSE (sampleNamed (*manager, "kick.wav")->localPath.empty());
    EXPECT_EQ (partialFiles(), 0);
}

TEST (AssetStore, TheDemoUniversesFillAFreshFolderOnce)
{
    const juce::TemporaryFile root;
    const auto assetFolder = root.getFile().getChildFile ("Assets");
    LocalBackendProcess backend { { "--user", user + ":" + password, "--data", ORLAVO_DEMO_UNIVERSES_DIR } };
    BackendClient client { backend.baseAddress() };
    bool signedIn = false;
    client.login (user, password, [&] (bool ok)
                  {
                      signedIn = ok;
                  });
    ASSERT_TRUE (signedIn);

    const auto catalogue = nlohmann::json::parse (juce::File (ORLAVO_DEMO_UNIVERSES_DIR).getChildFile ("catalogue.json").loadFileAsString().toStdString());
    const auto packageCount = catalogue["packages"].size();
    ASSERT_GE (packageCount, 2u);

    // Each run uses a fresh delegate and manager over the same asset folder. It resets the journal
    // so that the count covers only that run, and returns the number of files the packages hold
    // together with the GETs it caused.
    const auto runStore = [&]
    {
        RecordingDelegate delegate;
        AssetManager manager (client, assetFolder);
        manager.setDelegate (&delegate);
        backend.control ("reset");
        manager.refresh();

        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    return delegate.ended() != 0;
                                }));

        EXPECT_EQ (delegate.ready(), 1);
        manager.waitUntilIdle();

        size_t files = 0;
        EXPECT_EQ (manager.getPackages()->size(), packageCount);
        EXPECT_EQ (manager.getCurrentPackage(), &manager.getPackages()->front());

        for (auto& package : *manager.getPackages())
        {
            EXPECT_FALSE (package.samples.empty()) << package.name;

            for (auto* sample : package.samples)
            {
                EXPECT_FALSE (sample->localPath.empty()) << sample->name;
                EXPECT_GT (sample->length, 0u) << sample->name;
                EXPECT_GT (sample->fileRate, 0.0) << sample->name;
            }

            EXPECT_FALSE (package.sonicLogo->localPath.empty()) << package.sonicLogo->name;
            // Each package's samples plus its sonic logo.
            files += package.samples.size() + 1;
        }

        int requests = 0;
        for (const auto& entry : backend.journal())
            if (entry.value ("method", std::string()) == "GET")
                ++requests;

        return std::make_pair (files, requests);
    };

    const auto [files, firstRequests] = runStore();
    // A fresh folder: one GET for each file.
    EXPECT_EQ ((size_t) firstRequests, files);

    const auto [sameFiles, secondRequests] = runStore();
    EXPECT_EQ (sameFiles, files);
    // The second run finds every file present and fetches nothing.
    EXPECT_EQ (secondRequests, 0);
}

TEST (AudioFileCheck, FilesThatDeclareMoreThanTheyHoldAreTruncated)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto wav = folder.getFile().getChildFile ("a.wav");
    const auto mp3 = folder.getFile().getChildFile ("a.mp3");
    ASSERT_TRUE (test::writeWav (wav, 0.5));
    ASSERT_TRUE (test::writeMp3 (mp3, 0.5));

    // Loads the file's bytes and keeps only the first keep bytes, then checks that stream.
    const auto cut = [] (const juce::File& file, juce::int64 keep)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        bytes.setSize ((size_t) keep);
        juce::MemoryInputStream stream (bytes, false);
        return audioFileIsTruncated (stream);
    };

    EXPECT_FALSE (audioFileIsTruncated (wav));
    EXPECT_FALSE (audioFileIsTruncated (mp3));
    EXPECT_TRUE (cut (wav, wav.getSize() / 2));
    EXPECT_TRUE (cut (wav, wav.getSize() - 1));
    EXPECT_TRUE (cut (mp3, mp3.getSize() / 2));
    EXPECT_TRUE (cut (mp3, mp3.getSize() - 100));
    // An empty stream does not count as truncated.
    EXPECT_FALSE (cut (wav, 0));

    const char* text = "this is not audio, but long enough to be looked at properly";
    juce::MemoryInputStream plain (text, std::strlen (text), false);
    // Text that is not audio does not count as truncated either.
    EXPECT_FALSE (audioFileIsTruncated (plain));
}

TEST (AssetFolder, OnlyFilesInsideTheFolderCount)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile().getChildFile ("Assets");
    ASSERT_TRUE (folder.getChildFile ("7").createDirectory());
    ASSERT_TRUE (temporary.getFile().getChildFile ("elsewhere").createDirectory());
    ASSERT_TRUE (temporary.getFile().getChildFile ("elsewhere").createSymbolicLink (folder.getChildFile ("link"), true));

    // A path in a subfolder that does not exist yet still counts as inside. The folder itself, a
    // path climbing out with "..", a sibling whose name only begins with "Assets", and a path
    // through a link to outside do not.
    const std::vector<std::pair<juce::File, bool>> cases {
        { folder.getChildFile ("kick.wav"), true },
        { folder.getChildFile ("7/kick.wav"), true },
        { folder.getChildFile ("7/new/kick.wav"), true },
        { folder, false },
        { folder.getChildFile ("../kick.wav"), false },
        { folder.getSiblingFile ("Assets2").getChildFile ("kick.wav"), false },
        { folder.getChildFile ("link/kick.wav"), false },
        { juce::File ("/etc/passwd"), false },
    };

    for (const auto& [file, inside] : cases)
        EXPECT_EQ (isInsideFolder (file, folder), inside) << file.getFullPathName();
}
} // namespace
} // namespace orlavo
