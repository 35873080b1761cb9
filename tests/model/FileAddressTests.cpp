/*
 * Checks the app's address helpers against the framework's juce::URL reading, one table per test,
 * tagging each failing row with SCOPED_TRACE. The first table starts from files and writes their
 * addresses the way the app does, then reads them back. The second feeds addresses the app never
 * writes and expects the framework's answer wherever the framework gets one. The last two tables
 * pin down which addresses count as downloads and how percent escapes are read, with and without
 * "+" as a space.
 */
#include "model/FileAddress.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

// The framework's reading of an address, as the app read every address before: short texts only,
// its cost grows with the square of some shapes.
juce::File frameworkLocalFile (const juce::String& address)
{
    // An empty address or one that is not a local file gives a default juce::File, so "no local
    // file" compares equal to juce::File() in both helpers.
    const juce::URL url (address);
    return address.isNotEmpty() && url.isLocalFile() ? url.getLocalFile() : juce::File();
}

bool frameworkDownloads (const juce::String& address)
{
    const juce::URL url (address);
    const auto scheme = url.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && url.getDomain().isNotEmpty();
}

TEST (FileAddress, EveryAddressTheAppWritesNamesItsFileAndIsKeptAsWritten)
{
    const struct
    {
        const char* path;
        // Only the "/C++/clip.mp4" row sets this false: its "+" sits in the first folder under the
        // root.
        bool frameworkAgrees; // the framework turns an escaped "+" of the first folder into "%2B"
    } rows[] = {
        { "/home/ana/Clips/spot.mp4", true },
        { "/home/ana/My Clips/spot final.mp4", true },
        { "/home/ana/100% sure/50%20off.mov", true },
        { "/home/ana/take #3/what?.mp4", true },
        { "/home/ana/this & that/a&b&&c.mp4", true },
        { "/home/ana/C++/a+b.mp4", true },
        { "/C++/clip.mp4", false },
        { "/home/ana/caf\xc3\xa9/\xe6\x98\xa0\xe5\x83\x8f \xf0\x9f\x8e\xac.mp4", true },
        { "/home/ana/(draft) [v2] {x}/it's \"done\"; ok=yes, @ ~ ! $ * ' :.mp4", true },
        { "/home/ana/tab\there/back\\slash/%41.mp4", true },
        { "/clip.mp4", true },
    };

    for (const auto& row : rows)
    {
        // fromUTF8 turns the multi-byte rows into juce text rather than treating each byte as a
        // character.
        const auto file = juce::File (juce::String::fromUTF8 (row.path));
        // toString (true) keeps any parameters, so this is the full text the app stores for the
        // file.
        const auto written = juce::URL (file).toString (true);
        SCOPED_TRACE (written);

        EXPECT_EQ (localFileOfAddress (written), file);
        EXPECT_EQ (localFileOf (juce::URL (file)), file);
        // These written addresses carry no query, so removing it must leave the text exactly as
        // written.
        EXPECT_EQ (urlWithoutQuery (written).toString (true), written);
        // Comparing with the flag, rather than expecting true, makes the test fail as well if the
        // framework starts agreeing on the "/C++" row.
        EXPECT_EQ (frameworkLocalFile (written) == file, row.frameworkAgrees);
    }
}

TEST (FileAddress, AddressesNoSaveWritesAreReadAsTheFrameworkReadsThem)
{
    const struct
    {
        const char* address;
        const char* file; // empty: no local file
        bool frameworkAgrees;
    } rows[] = {
        { "file:///tmp/a.mp4?x=1&y&&&", "/tmp/a.mp4", true },
        { "file:///tmp/a.mp4#t=3?x", "/tmp/a.mp4", true },
        { "file:///tmp/a.mp4?#", "/tmp/a.mp4", true },
        { "file://localhost/tmp/a.mp4", "/localhost/tmp/a.mp4", true },
        { "file:////tmp///a.mp4", "/tmp/a.mp4", true },
        { "file:///tmp/dir/", "/tmp/dir", true },
        { "file:///", "/", true },
        { "file://", "/", true },
        { "file:///tmp/a%2", "/tmp/a%2", true },
        { "file:///tmp/a%zz%4", "/tmp/a%zz%4", true },
        { "file:///tmp/a%2Fb", "/tmp/a/b", true },
        { "file:///tmp/%e2%82%ac.mp4", "/tmp/\xe2\x82\xac.mp4", true },
        { "file:///tmp/a+b.mp4", "/tmp/a+b.mp4", true },
        { "file:///tmp/%FF.mp4", "", false }, // not text: the framework makes up a name
        { "file:/tmp/a.mp4", "", true },
        { "FILE:///tmp/a.mp4", "", true },
        { "http://host/a.mp4", "", true },
        { "/tmp/a.mp4", "", true },
        { "", "", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        const auto address = juce::String::fromUTF8 (row.address);
        // An empty expected path means a default juce::File, the value both readers give when
        // there is no local file.
        const auto expected = *row.file == 0 ? juce::File() : juce::File (juce::String::fromUTF8 (row.file));

        EXPECT_EQ (localFileOfAddress (address), expected);

        // Rows where the framework makes up a name are checked against the app's reader alone.
        if (row.frameworkAgrees)
        {
            EXPECT_EQ (frameworkLocalFile (address), expected);
        }
    }
}

TEST (FileAddress, DownloadAddressesAreThoseTheFrameworkCallsHttpWithAHost)
{
    const struct
    {
        const char* address;
        bool downloads;
    } rows[] = {
        { "http://127.0.0.1:8080/files/a.wav", true },
        { "HTTPS://host/a.wav?sig=a%2Fb+c&x", true },
        { "https://host", true },
        { "http:///a.wav", true },
        { "http://", false },
        { "http://:80/a.wav", false },
        { "http://?host", false },
        { "http://#host", false },
        { "ftp://host/a.wav", false },
        { "file:///tmp/a.wav", false },
        { "h ttp://host/a.wav", false },
        { "mailto:a@b", false },
        { "", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        EXPECT_EQ (isHttpAddress (row.address), row.downloads);
        EXPECT_EQ (frameworkDownloads (row.address), row.downloads);
    }
}

TEST (FileAddress, UnescapingReadsEachEscapeOnceAndRefusesBytesThatAreNotText)
{
    const struct
    {
        const char* text;
        bool plusIsSpace;
        // A null expectation means unescapeAddressText returns an empty optional. "%C3" alone is
        // refused, while "%C3%A9" is accepted. "%2B%25%41" gives "+%A": the "%" from "%25" is not
        // joined with the "41" after it. Incomplete escapes such as "%4" and a trailing "%" are
        // kept as written.
        const char* expected; // null: not text
    } rows[] = {
        { "My%20clip+2.mp4", true, "My clip 2.mp4" },
        { "My%20clip+2.mp4", false, "My clip+2.mp4" },
        { "%2B%25%41", true, "+%A" },
        { "100%", true, "100%" },
        { "%4", true, "%4" },
        { "%C3%A9", true, "\xc3\xa9" },
        { "%C3", true, nullptr },
        { "", true, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto unescaped = unescapeAddressText (row.text, row.plusIsSpace);

        if (row.expected == nullptr)
            EXPECT_FALSE (unescaped.has_value());
        else
            EXPECT_EQ (unescaped, juce::String::fromUTF8 (row.expected));
    }
}

} // namespace
} // namespace orlavo
