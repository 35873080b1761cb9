// How long the asset store takes to become ready for a large catalogue whose files are all in the
// asset folder already, and how much memory it holds then. The real local backend serves a
// generated catalogue over loopback; the store fetches it, reads it, checks every file and reports
// that it is ready. Every sample file is a hard link to one short WAV, so the folder costs one
// file's space. Each size runs in a process of its own, so that peak memory is the run's own.
//
//   orlavo_asset_bench [--samples N] [--packages N]
//
// Peak memory is the refresh process's highest resident size; "held" is what its resident size
// grew by from before the refresh to after it, memory the allocator keeps included, and "live"
// the same growth once the allocator has given free memory back (malloc_trim).
//
// Without sizes, it runs 2,000 / 20,000 / 200,000 samples in 20 / 200 / 2,000 packages and prints
// each size's time per sample against the smallest run's: a refresh that grows as n log n keeps
// that ratio near 1. Beside each refresh it times the peer run: the backend and the client
// fetching and splitting the same asset list, which the refresh cannot go below. Run it from a
// Release build; figures under sanitizers mean nothing.

#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"
#include "support/TestUniverse.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <malloc.h>
#include <vector>

namespace orlavo
{
namespace
{
const std::string user = "bench@orlavo.example";
const std::string password = "bench-pass";
constexpr const char* figuresTag = "asset-bench figures: ";

struct Size
{
    int samples = 0;
    int packages = 0;
};

struct Figures
{
    bool ready = false;
    double seconds = 0.0;
    double checkSeconds = 0.0; // of which the file checks at the end
    double fetchSeconds = 0.0; // the peer run: the same asset list fetched and split, nothing read
    double peakMegabytes = 0.0;
    double heldMegabytes = 0.0; // resident growth once ready
    double liveMegabytes = 0.0; // the same once the allocator gave back what is free
    size_t packagesKept = 0;
};

class ReadyDelegate final : public AssetManagerDelegate
{
public:
    void downloadProgress (const std::string& message, double fraction) override
    {
        if (message == AssetManager::missingPackagesMessage)
            failed = true;

        // With every file present, the one report of 1 opens the file checks.
        if (fraction >= 1.0 && ! checking.exchange (true))
            checksStarted = std::chrono::steady_clock::now();
    }

    void assetsReady() override { ready = true; }

    std::atomic<bool> ready { false };
    std::atomic<bool> failed { false };
    std::atomic<bool> checking { false };
    std::chrono::steady_clock::time_point checksStarted; // written before checking is set
};

double residentMegabytes()
{
    long pages = 0, resident = 0;
    auto* statm = std::fopen ("/proc/self/statm", "r");

    if (statm == nullptr)
        return 0.0;

    const auto read = std::fscanf (statm, "%ld %ld", &pages, &resident);
    std::fclose (statm);
    return read == 2 ? (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0) : 0.0;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

std::string sampleName (int index)
{
    return "s" + std::to_string (index) + ".wav";
}

// The catalogue the backend serves, and the asset folder as an earlier run left it.
bool writeFixture (const Size& size, const juce::File& dataFolder, const juce::File& assetFolder)
{
    const auto wav = dataFolder.getChildFile ("files/one.wav");

    if (! wav.getParentDirectory().createDirectory() || ! test::writeWav (wav, 0.05))
        return false;

    // A file system takes some tens of thousands of links to one file: a new copy now and then.
    constexpr int linksPerCopy = 50000;
    int links = 0;
    std::string wavPath;
    const auto link = [&] (const juce::File& target)
    {
        if (links++ % linksPerCopy == 0)
        {
            const auto copy = dataFolder.getChildFile ("copies/" + juce::String (links / linksPerCopy) + ".wav");

            if (! copy.getParentDirectory().createDirectory() || ! wav.copyFileTo (copy))
                return false;

            wavPath = copy.getFullPathName().toStdString();
        }

        return ::link (wavPath.c_str(), target.getFullPathName().toRawUTF8()) == 0;
    };

    auto packages = nlohmann::json::array();
    auto samples = nlohmann::json::array();

    for (int p = 1; p <= size.packages; ++p)
    {
        const auto logo = "logo" + std::to_string (p) + ".wav";
        packages.push_back ({ { "id", p }, { "name", "Universe " + std::to_string (p) }, { "brand", "Bench" }, { "tempo", 120 }, { "sonicLogo", logo }, { "sonicLogoUrl", "files/one.wav" }, { "introParts", "intro" }, { "climaxParts", "climax" } });

        // A sonic logo belongs to no package folder: it lies at the top of the asset folder.
        if (! assetFolder.getChildFile (juce::String (p)).createDirectory() || ! link (assetFolder.getChildFile (logo)))
            return false;
    }

    for (int s = 0; s < size.samples; ++s)
    {
        const int package = 1 + s % size.packages;
        samples.push_back ({ { "id", s }, { "name", sampleName (s) }, { "type", "loop" }, { "subType", "drums" }, { "package", package }, { "loopIn", "" }, { "loopOut", "" }, { "gain", 0 }, { "parts", "" }, { "instruments", "" }, { "riserPoint", "" }, { "isTheme", 0 }, { "transients", "" }, { "sampleUrl", "files/one.wav" } });

        if (! link (assetFolder.getChildFile (juce::String (package)).getChildFile (sampleName (s))))
            return false;
    }

    return dataFolder.getChildFile ("catalogue.json")
        .replaceWithText (nlohmann::json { { "packages", packages }, { "samples", samples } }.dump());
}

// One refresh, in this process, of the catalogue and asset folder written under root.
Figures runOne (const juce::File& root)
{
    Figures figures;
    const auto dataFolder = root.getChildFile ("data");
    const auto assetFolder = root.getChildFile ("Assets");

    {
        test::LocalBackendProcess backend ({ "--user", user + ":" + password,
                                             "--data", dataFolder.getFullPathName().toStdString() });
        BackendClient client (backend.baseAddress());
        bool signedIn = false;
        client.login (user, password, [&] (bool ok)
                      {
                          signedIn = ok;
                      });

        if (signedIn)
        {
            ReadyDelegate delegate;
            AssetManager manager (client, assetFolder);
            manager.setDelegate (&delegate);

            const auto before = residentMegabytes();
            const auto start = std::chrono::steady_clock::now();
            manager.refresh();
            test::pumpUntil ([&]
                             {
                                 return delegate.ready.load() || delegate.failed.load();
                             },
                             3600 * 1000);
            const auto end = std::chrono::steady_clock::now();
            figures.seconds = std::chrono::duration<double> (end - start).count();

            if (delegate.checking.load())
                figures.checkSeconds = std::chrono::duration<double> (end - delegate.checksStarted).count();
            figures.ready = delegate.ready.load();
            manager.waitUntilIdle();
            figures.peakMegabytes = peakMegabytes();
            figures.heldMegabytes = residentMegabytes() - before;
            malloc_trim (0);
            figures.liveMegabytes = residentMegabytes() - before;

            if (const auto* list = manager.getPackages())
                figures.packagesKept = list->size();

            // The peer run, after the refresh so that it leaves the refresh's memory figures alone: what
            // the backend and the client take for the same asset list.
            {
                std::atomic<bool> fetched { false };
                const auto fetchStart = std::chrono::steady_clock::now();
                client.getAssets ([&] (bool, const juce::String&, const juce::String&)
                                  {
                                      fetched = true;
                                  });
                test::pumpUntil ([&]
                                 {
                                     return fetched.load();
                                 },
                                 3600 * 1000);
                figures.fetchSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - fetchStart).count();
            }
        }
    }

    return figures;
}

// Writes the fixture of one size, runs one refresh over it in a child process (this program with
// --run) and reads the child's figures line.
bool runChild (const char* self, const Size& size, Figures& figures)
{
    // The fixture is written here, so that the child's memory figures are the refresh's alone.
    juce::TemporaryFile root;
    root.getFile().createDirectory();

    const struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { root.getFile() };

    if (! writeFixture (size, root.getFile().getChildFile ("data"), root.getFile().getChildFile ("Assets")))
    {
        std::fprintf (stderr, "could not write the catalogue and the asset folder\n");
        return false;
    }

    const auto command = std::string (self) + " --run " + root.getFile().getFullPathName().toStdString();
    auto* pipe = ::popen (command.c_str(), "r");

    if (pipe == nullptr)
        return false;

    // The child's diagnostic output shares the pipe: its figures come on a line of their own.
    int ready = 0;
    unsigned long kept = 0;
    int read = 0;
    char line[4096];

    while (std::fgets (line, sizeof (line), pipe) != nullptr)
        if (std::strncmp (line, figuresTag, std::strlen (figuresTag)) == 0)
            read = std::sscanf (line + std::strlen (figuresTag), "%d %lf %lf %lf %lf %lf %lf %lu", &ready, &figures.seconds,
                                &figures.checkSeconds, &figures.fetchSeconds, &figures.peakMegabytes,
                                &figures.heldMegabytes, &figures.liveMegabytes, &kept);

    figures.ready = ready != 0;
    figures.packagesKept = kept;
    return ::pclose (pipe) == 0 && read == 8;
}

void printFigures (const Size& size, const Figures& figures, double perSampleRatio)
{
    std::printf ("%9d samples in %5d packages: %s in %7.2f s (file checks %6.2f s; the asset list alone %6.2f s, x%.2f), "
                 "%6.2f us a sample, peak %7.1f MB, held %7.1f MB (live %6.1f MB), %5zu packages kept",
                 size.samples, size.packages, figures.ready ? "ready " : "FAILED", figures.seconds, figures.checkSeconds,
                 figures.fetchSeconds, figures.fetchSeconds > 0.0 ? figures.seconds / figures.fetchSeconds : 0.0,
                 figures.seconds / size.samples * 1.0e6, figures.peakMegabytes, figures.heldMegabytes, figures.liveMegabytes,
                 figures.packagesKept);

    if (perSampleRatio > 0.0)
        std::printf (", time a sample x%.2f of the smallest run's", perSampleRatio);

    std::printf ("\n");
    std::fflush (stdout);
}

int run (int argc, char** argv)
{
    Size size;
    juce::String runFolder;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument == "--samples" && i + 1 < argc)
            size.samples = std::atoi (argv[++i]);
        else if (argument == "--packages" && i + 1 < argc)
            size.packages = std::atoi (argv[++i]);
        else if (argument == "--run" && i + 1 < argc)
            runFolder = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: orlavo_asset_bench [--samples N] [--packages N]\n");
            return 2;
        }
    }

    // The child: one refresh over a fixture its parent wrote.
    if (runFolder.isNotEmpty())
    {
        const auto figures = runOne (juce::File (runFolder));
        std::printf ("%s%d %f %f %f %f %f %f %zu\n", figuresTag, figures.ready ? 1 : 0, figures.seconds, figures.checkSeconds,
                     figures.fetchSeconds, figures.peakMegabytes, figures.heldMegabytes, figures.liveMegabytes,
                     figures.packagesKept);
        return figures.ready ? 0 : 1;
    }

    if (size.samples > 0)
    {
        size.packages = std::max (1, size.packages > 0 ? size.packages : size.samples / 100);
        Figures figures;

        if (! runChild (argv[0], size, figures))
        {
            std::printf ("%9d samples: the run failed\n", size.samples);
            return 1;
        }

        printFigures (size, figures, 0.0);
        return 0;
    }

    double smallestPerSample = 0.0;

    for (const auto samples : { 2000, 20000, 200000 })
    {
        const Size each { samples, samples / 100 };
        Figures figures;

        if (! runChild (argv[0], each, figures))
        {
            std::printf ("%9d samples: the run failed\n", samples);
            return 1;
        }

        const auto perSample = figures.seconds / samples;

        if (smallestPerSample == 0.0)
            smallestPerSample = perSample;

        printFigures (each, figures, perSample / smallestPerSample);
    }

    return 0;
}
} // namespace
} // namespace orlavo

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = orlavo::run (argc, argv);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
