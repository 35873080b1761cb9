#include "app/ProjectFile.h"

#include "model/JsonValues.h"

#include <sys/stat.h>

namespace orlavo
{

namespace
{
bool isMarkedReadOnly (const juce::File& file)
{
    struct stat info
    {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}
} // namespace

ProjectFileRead readProjectFile (const juce::File& file)
{
    ProjectFileRead read;

    if (file == juce::File() || ! file.existsAsFile())
        return read;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return read;

    auto document = nlohmann::json::parse (static_cast<const char*> (bytes.getData()),
                                           static_cast<const char*> (bytes.getData()) + bytes.getSize(), nullptr, false);

    if (document.is_discarded() || ! document.is_object())
        return read;

    const auto video = document.find ("videoUrl");

    if (video == document.end() || ! video->is_string())
        return read;

    read.document = std::move (document);
    read.outcome = projectVideoFile (read.document).existsAsFile() ? ProjectFileRead::loaded : ProjectFileRead::missingVideo;
    return read;
}

juce::File projectVideoFile (const nlohmann::json& document)
{
    const auto video = document.find ("videoUrl");

    if (video == document.end() || ! video->is_string())
        return {};

    const auto& text = video->get_ref<const std::string&>();
    const juce::URL url (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));

    if (text.empty() || ! url.isLocalFile())
        return {};

    return url.getLocalFile();
}

bool writeProjectFile (const juce::File& file, const nlohmann::json& document)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    // A file marked read-only is left alone, also by a user who could write it anyway.
    if (file.exists() && (! file.hasWriteAccess() || isMarkedReadOnly (file)))
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto text = toCompactText (document);
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen() || ! out.write (text.data(), text.size()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace orlavo
