#pragma once

#include "app/CredentialStore.h"
#include "backend/CredentialKeeper.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace orlavo
{

// The application's settings file: the e-mail address of the last successful sign-in and the recent
// projects. The password of that sign-in is kept in the credential store under the e-mail address,
// never in the file; without a credential store it is not kept at all. Message thread.
class Settings final : public CredentialKeeper
{
public:
    // The standard settings file with the system's credential store.
    Settings();

    // A given settings file and credential store (which may be null: then no password is kept).
    Settings (const juce::File& file, std::unique_ptr<CredentialStore> store);

    // Writes any change not yet written.
    ~Settings() override;

    // The options the settings file is opened with; the application object uses them too.
    static juce::PropertiesFile::Options fileOptions();

    // "Orlavo.settings" in the application-data folder.
    static juce::File defaultFile();

    // Remembers the credentials of a successful sign-in and saves.
    void setCredentials (const juce::String& mail, const juce::String& password) override;

    juce::String getMail() const;

    // The password kept for the stored e-mail address, or empty.
    juce::String getPassword() const;

    // Moves the project to the front of the recent projects (adding it when new), keeps at most
    // maxRecentProjects of them and saves. The list read at start holds every distinct entry the
    // file holds, more than maxRecentProjects when a longer list was stored.
    void addRecentProject (const juce::URL& project);
    juce::StringArray getRecentProjects() const;
    void saveRecentProjects();

    static constexpr int maxRecentProjects = 10;

private:
    void loadRecentProjects();
    void moveClearPasswordToStore();

    std::unique_ptr<juce::PropertiesFile> file;
    std::unique_ptr<CredentialStore> store;
    juce::StringArray recentProjects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings)
};

} // namespace orlavo
