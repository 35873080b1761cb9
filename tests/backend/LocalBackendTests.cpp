// The local backend's catalogue and sample files, and its test-mode faults, seen through the
// client and plain HTTP.
#include "support/DiagnosticCapture.h"
#include "support/Signal.h"
#include "support/LocalBackendProcess.h"

#include "backend/BackendClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

using namespace orlavo;
using namespace orlavo::test;

namespace
{
// The folder the backend is started with as its data. The tests compare downloaded files against
// the files under it.
const juce::File universes (ORLAVO_DEMO_UNIVERSES_DIR);

class LocalBackendTest : public ::testing::Test
{
protected:
    // Each test gets its own backend process with one demo user and the demo data, and a client
    // already pointed at that server's base address.
    LocalBackendTest()
        : backend ({ "--user", "demo@orlavo.example:demo-pass", "--data", universes.getFullPathName().toStdString() }),
          client (backend.baseAddress())
    {
        const DiagnosticCapture quiet;
        client.login ("demo@orlavo.example", "demo-pass", [] (bool ok)
                      {
                          EXPECT_TRUE (ok);
                      });
    }

    struct Assets
    {
        bool ok = false;
        nlohmann::json packages, samples;
    };

    // The JSON is parsed with exceptions turned off, so a catalogue that cannot be parsed becomes
    // a discarded value and fails the is_array checks instead of throwing. The wait below keeps
    // result alive until the callback that writes to it has run.
    Assets fetchAssets()
    {
        const DiagnosticCapture quiet;
        Assets result;
        Signal arrived;
        client.getAssets ([&] (bool ok, const juce::String& packages, const juce::String& samples)
                          {
                              result.ok = ok;
                              result.packages = nlohmann::json::parse (packages.toStdString(), nullptr, false);
                              result.samples = nlohmann::json::parse (samples.toStdString(), nullptr, false);
                              arrived.set();
                          });
        EXPECT_TRUE (arrived.wait());
        return result;
    }

    // Plain HTTP through the backend's own httplib client, bypassing BackendClient, so a path
    // reaches the server exactly as written here; a transport failure makes the result test false.
    httplib::Result get (const std::string& path)
    {
        return backend.httpClient()->Get (path.c_str());
    }

    LocalBackendProcess backend;
    BackendClient client;
};
} // namespace

TEST_F (LocalBackendTest, CatalogueUrlsPointAtTheServerAndServeTheFiles)
{
    const auto assets = fetchAssets();
    ASSERT_TRUE (assets.ok);
    ASSERT_TRUE (assets.packages.is_array());
    ASSERT_TRUE (assets.samples.is_array());
    ASSERT_GE (assets.packages.size(), 2u);

    // The prefix is built straight from the base address, so it only matches if that address ends
    // in a slash.
    const auto prefix = backend.baseAddress().toStdString() + "files/";

    for (const auto& package : assets.packages)
        EXPECT_EQ (package["sonicLogoUrl"], prefix + package["sonicLogo"].get<std::string>());

    // One WAV and one MP3, byte for byte through the framework's own download path.
    for (const auto* extension : { ".wav", ".mp3" })
    {
        const auto sample = std::find_if (assets.samples.begin(), assets.samples.end(), [extension] (const auto& s)
                                          {
                                              // The template keyword is needed because s has a
                                              // dependent type inside this generic lambda.
                                              return juce::String (s["name"].template get<std::string>()).endsWith (extension);
                                          });
        ASSERT_NE (sample, assets.samples.end()) << extension;

        const auto url = (*sample)["sampleUrl"].get<std::string>();
        // Comparing rfind from position 0 against 0 is a starts-with test.
        ASSERT_EQ (url.rfind (prefix, 0), 0u) << url;

        juce::MemoryBlock downloaded;
        ASSERT_TRUE (juce::URL (url).readEntireBinaryStream (downloaded));

        juce::MemoryBlock original;
        // Removing the base address leaves the URL's path, for example
        // files/1/harbour_kick_four.wav, which is also where the file sits under the data folder.
        universes.getChildFile (url.substr (static_cast<size_t> (backend.baseAddress().length()))).loadFileAsData (original);
        EXPECT_GT (original.getSize(), 0u);
        // The comparison matches both the size and every byte.
        EXPECT_TRUE (downloaded == original) << url;
    }
}

TEST_F (LocalBackendTest, FileFaultsAndUnsafePaths)
{
    const std::string path = "files/1/harbour_kick_four.wav";
    const auto fullSize = universes.getChildFile (path).getSize();

    struct Case
    {
        const char* fault;
        int status;
        std::function<void (const std::string&)> check;
    };

    // Each case sets the fault for this one path right before its request, and the last case,
    // none, puts normal serving back. "truncated" expects half the size, rounded down; "text" only
    // checks that the body does not open with the RIFF header of a WAV.
    const Case cases[] = {
        { "missing", 404, [] (const std::string&) {} },
        { "text", 200, [] (const std::string& body)
          {
              EXPECT_EQ (body.rfind ("RIFF", 0), std::string::npos);
          } },
        { "truncated", 200, [&] (const std::string& body)
          {
              EXPECT_EQ (static_cast<juce::int64> (body.size()), fullSize / 2);
          } },
        { "none", 200, [&] (const std::string& body)
          {
              EXPECT_EQ (static_cast<juce::int64> (body.size()), fullSize);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault);
        backend.control ("file-fault", { { "path", path }, { "fault", c.fault } });
        const auto result = get ("/" + path);
        ASSERT_TRUE (result);
        EXPECT_EQ (result->status, c.status);
        c.check (result->body);
    }

    // Percent-encoded and literal parent steps, an empty path segment, a bare folder and an
    // encoded slash must all get 404, never a file from outside the served tree.
    for (const auto* unsafe : { "/files/%2e%2e/catalogue.json", "/files/1/../../catalogue.json", "/files/1//harbour_kick_four.wav",
                                "/files/1", "/files/%2Fetc%2Fpasswd" })
    {
        const auto result = get (unsafe);
        ASSERT_TRUE (result) << unsafe;
        EXPECT_EQ (result->status, 404) << unsafe;
    }
}

TEST_F (LocalBackendTest, BrokenCataloguesReachTheCallerAsUnreadable)
{
    // The catalogue mode lasts until it is changed, so the test ends by setting it back to normal.
    backend.control ("catalogue", { { "mode", "truncated" } });
    const auto truncated = fetchAssets();
    EXPECT_FALSE (truncated.ok);

    backend.control ("catalogue", { { "mode", "missing-brand" } });
    const auto missingBrand = fetchAssets();
    ASSERT_TRUE (missingBrand.ok);
    // Only the first package loses its brand; the second still has one, which shows the fault
    // affects a single entry.
    EXPECT_FALSE (missingBrand.packages.at (0).contains ("brand"));
    EXPECT_TRUE (missingBrand.packages.at (1).contains ("brand"));

    backend.control ("catalogue", { { "mode", "normal" } });
    EXPECT_TRUE (fetchAssets().packages.at (0).contains ("brand"));
}
