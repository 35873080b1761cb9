#include "backend/BackendConfig.h"
#include "support/DiagnosticCapture.h"
#include "support/MessageLoop.h"
#include "ui/WebPageOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

TEST (WebPageOpener, AcceptsOnlyPlainHttpAddresses)
{
    const struct
    {
        const char* address;
        bool accepted;
    } rows[] = {
        { "https://orlavo.example/account/reset-password", true },
        { "http://127.0.0.1:8642/download", true },
        { "HTTPS://orlavo.example/", true },
        { "https://orlavo.example/feedback?firstname=Ana%20Mar%C3%ADa&email=a%2Bb%40c.example&computer=Linux&version=1.1.11", true },
        { "https://[::1]:80/a;b=c,d+e~f_g.h#top", true },
        { "https://user@orlavo.example/", true },
        { "", false },
        { "orlavo.example", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://orlavo.example/", false },
        { "-https://orlavo.example/", false },
        { "http://", false },
        { "https:///etc/passwd", false },
        { "https://?q", false },
        { "https://orlavo.example/a b", false },
        { "https://orlavo.example/\"", false },
        { "https://orlavo.example/'", false },
        { "https://orlavo.example/`id`", false },
        { "https://orlavo.example/$(id)", false },
        { "https://orlavo.example/$HOME", false },
        { "https://orlavo.example/a\\b", false },
        { "https://orlavo.example/a|b", false },
        { "https://orlavo.example/<b>", false },
        { "https://orlavo.example/{x}", false },
        { "https://orlavo.example/a\nb", false },
        { "https://orlavo.example/a\tb", false },
        { "https://orlavo.example/%", false },
        { "https://orlavo.example/%4", false },
        { "https://orlavo.example/%zz", false },
        { "https://orlavo.example/%4g", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        EXPECT_EQ (isOpenableWebAddress (juce::String::fromUTF8 (row.address)), row.accepted);
    }

    EXPECT_FALSE (isOpenableWebAddress (juce::String::fromUTF8 ("https://orlavo.example/Mar\xc3\xad"
                                                                "a")));
    EXPECT_FALSE (isOpenableWebAddress (juce::String ("https://orlavo.example/") + juce::String::charToString (0x7f)));
}

TEST (WebPageOpener, TheApplicationsOwnPagesAreAccepted)
{
    for (const auto& address : { helpPageUrl(), termsPageUrl(), feedbackPageUrl(), addUserPageUrl(),
                                 passwordResetPageUrl(), downloadPageUrl(), codecsPageUrl() })
    {
        SCOPED_TRACE (address);
        EXPECT_TRUE (isOpenableWebAddress (address));
    }
}

class WebPageProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
    }

    void TearDown() override
    {
        unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
        unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
    }

    // A stand-in for the system's opener (the export tests' recording program) that writes the
    // arguments it got into `output`, then ends with the given status.
    std::string writeProgram (int exitStatus)
    {
        setenv ("ORLAVO_FAKE_FFMPEG_LOG", output.getFullPathName().toRawUTF8(), 1);
        setenv ("ORLAVO_FAKE_FFMPEG_MODE", ("exit:" + std::to_string (exitStatus)).c_str(), 1);
        return ORLAVO_FAKE_FFMPEG;
    }

    // The arguments the stand-in got after its own name, one per line.
    juce::String receivedArguments() const
    {
        juce::MemoryBlock block;
        output.loadFileAsData (block);
        const std::string text ((const char*) block.getData(), block.getSize());
        juce::StringArray arguments;

        for (size_t start = 0, end; (end = text.find ('\0', start)) != std::string::npos; start = end + 1)
            arguments.add (juce::String::fromUTF8 (text.data() + start, (int) (end - start)));

        arguments.remove (0);
        return arguments.joinIntoString ("\n");
    }

    bool waitForOutput()
    {
        return test::pumpUntil ([this]
                                {
                                    return output.existsAsFile();
                                });
    }

    juce::TemporaryFile folder;
    juce::File output = folder.getFile().getChildFile ("arguments.txt");
    test::DiagnosticCapture diagnostics;
};

TEST_F (WebPageProgram, GetsTheAddressAsItsOneArgument)
{
    const juce::String address ("https://orlavo.example/feedback?firstname=A%27%20B&email=a%40b.example;x=1#end");
    ASSERT_TRUE (openWebPageWith (writeProgram (0), address));
    ASSERT_TRUE (waitForOutput());

    EXPECT_EQ (receivedArguments(), address);
}

TEST_F (WebPageProgram, ARefusedAddressStartsNothingAndIsReported)
{
    const auto program = writeProgram (0);
    EXPECT_FALSE (openWebPageWith (program, "https://orlavo.example/$(touch x)"));
    EXPECT_THAT (diagnostics.text(), testing::HasSubstr ("Refused to open a web page"));

    // The next, plain address shows that the refused one never ran.
    ASSERT_TRUE (openWebPageWith (program, "https://orlavo.example/next"));
    ASSERT_TRUE (waitForOutput());
    EXPECT_EQ (receivedArguments(), "https://orlavo.example/next");
}

TEST_F (WebPageProgram, AFailingOrMissingOpenerIsReported)
{
    ASSERT_TRUE (openWebPageWith (writeProgram (3), "https://orlavo.example/"));
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return diagnostics.text().find ("exit status 3") != std::string::npos;
                                  }));
    EXPECT_THAT (diagnostics.text(), testing::HasSubstr ("Could not open a web page"));

    const auto missing = folder.getFile().getChildFile ("no-such-opener").getFullPathName().toStdString();
    ASSERT_TRUE (openWebPageWith (missing, "https://orlavo.example/"));
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return diagnostics.text().find ("cannot start") != std::string::npos;
                                  }));
    EXPECT_THAT (diagnostics.text(), testing::HasSubstr (missing));
}

} // namespace
} // namespace orlavo
