#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace orlavo
{

// Texts of a failed open. Callers compare with unsupportedStream to suggest installing codecs.
namespace VideoErrors
{
constexpr const char* unsupportedStream = "Unsupported stream";
constexpr const char* fileNotFound = "The file doesn't exist";
constexpr const char* unreadableFile = "The file can't be read";
constexpr const char* unknownFileType = "Unknown file type";
constexpr const char* damagedFile = "The file is damaged or incomplete";
constexpr const char* notLocalFile = "Only local video files can be played";
constexpr const char* cancelled = "Loading was cancelled";
} // namespace VideoErrors

// One decoded picture ready for drawing.
struct VideoFrame
{
    juce::Image image; // ARGB, at the size it is shown at; invalid when there is no frame
    double time = -1.0; // seconds from the start of the video; negative when there is no frame
};

// Reads the first video stream of a local file with libavformat/libavcodec and converts its
// pictures into juce::Image. Only the file's own bytes are read: no protocol, playlist or
// referenced file is ever opened, and only common media containers are accepted.
// Not thread-safe: one thread at a time uses an instance.
class VideoDecoder final
{
public:
    // Polled during blocking work; returning true abandons it.
    using AbortCheck = std::function<bool()>;

    enum class ReadResult
    {
        frame, // a new current frame
        endOfStream,
        failed,
        aborted
    };

    struct Options
    {
        // Decoding threads; 0 chooses: two for pictures up to 1080p (each thread holds pictures of
        // its own, and two decode such a video several times faster than it plays), otherwise
        // as many as the codec wants.
        int threads = 0;
        AbortCheck stop; // checked inside file reads; once true the decoder is only closed
    };

    VideoDecoder();
    ~VideoDecoder();

    // Opens the file and decodes its first frame, which becomes the current frame.
    // On failure the error text is one of VideoErrors.
    juce::Result open (const juce::File& file, Options options);
    juce::Result open (const juce::File& file);
    void close();
    bool isOpen() const;

    // Length in seconds; 0 when unknown.
    double getDuration() const;

    // Nominal frames per second; 0 when unknown.
    double getFrameRate() const;
    double getFrameDuration() const;
    int getWidth() const;
    int getHeight() const;
    // Width over height as displayed, counting non-square pixels.
    double getDisplayAspectRatio() const;

    // Decodes the next frame in presentation order. interrupt is polled between packets.
    ReadResult readNextFrame (const AbortCheck& interrupt = {});

    // Makes the frame on show at the given time (clamped to the video) the current frame:
    // the last frame that starts at or before it, or the first frame when none does.
    ReadResult seek (double seconds, const AbortCheck& interrupt = {});

    // Time of the current frame in seconds from the start; negative when there is none.
    double getFrameTime() const;

    // Converts the current frame into target at the given size (the frame's own size when
    // either is 0 or below), reusing target's pixels when it has that size and no other Image
    // shares them. Scaling is bicubic, as ffmpeg's own scaler does by default, and colours follow
    // the frame's own matrix and range. Returns false when there is no frame to convert.
    bool convertFrame (juce::Image& target, int width = 0, int height = 0);

    // Converts again, at another size, the frame that convertFrame converted last, even after the
    // decoder has read or sought on (the decoder keeps a reference to its picture). Returns false
    // when nothing was converted since the open.
    bool convertLastFrame (juce::Image& target, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoDecoder)
};

} // namespace orlavo
