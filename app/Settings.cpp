/*
 * Keeps the sign-in address and the recent-project list in a compressed PropertiesFile, and hands
 * passwords to the CredentialStore. The constructor writes the application name and moves a
 * password stored in clear out of the file. It then saves and loads the recent list.
 * setCredentials and addRecentProject change the held state, then write it back through
 * saveIfNeeded.
 */
#include "app/Settings.h"

#include "platform/AppDataFolder.h"

#include <algorithm>
#include <vector>

namespace orlavo
{

namespace
{
const juce::String appNameKey ("appName");
const juce::String mailKey ("mail");
const juce::String passwordKey ("password");
const juce::String recentCountKey ("recentProjectsCount");
const juce::String recentPrefix ("recentProjects");

juce::String recentKey (int index)
{
    return recentPrefix + juce::String (index);
}

// Accepts only the prefix followed by at least one digit, so "recentProjectsCount" and a bare
// "recentProjects" are skipped.
bool isRecentEntryKey (const juce::String& key)
{
    return key.startsWith (recentPrefix)
           && key.length() > recentPrefix.length()
           && key.substring (recentPrefix.length()).containsOnly ("0123456789");
}
} // namespace

juce::PropertiesFile::Options Settings::fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orlavo";
    options.filenameSuffix = ".settings";
    options.folderName = "Orlavo";
    options.osxLibrarySubFolder = "Application Support";
    // Changes that are not saved explicitly are written three seconds after the last one.
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

juce::File Settings::defaultFile()
{
    // The framework would put the file in ~/Orlavo on Linux; it belongs beside the log and the assets.
    return getAppDataFolder().getChildFile ("Orlavo.settings");
}

Settings::Settings()
    : Settings (defaultFile(), makeSystemCredentialStore())
{
}

Settings::Settings (const juce::File& settingsFile, std::unique_ptr<CredentialStore> credentialStore)
    : file (std::make_unique<juce::PropertiesFile> (settingsFile, fileOptions())),
      store (std::move (credentialStore))
{
    // Runs before saveIfNeeded so that the blanked password field is written out at once.
    file->setValue (appNameKey, "Orlavo");
    moveClearPasswordToStore();
    file->saveIfNeeded();
    loadRecentProjects();
}

Settings::~Settings()
{
    recentProjects.clear();
    // Resetting the pointer destroys the PropertiesFile, which writes any pending change as it
    // goes.
    file = nullptr; // writes what is not yet written
}

void Settings::moveClearPasswordToStore()
{
    // Older files kept the password in clear; it goes to the credential store (or is dropped).
    const auto clearPassword = file->getValue (passwordKey);

    if (clearPassword.isEmpty())
        return;

    const auto mail = getMail();

    // With no store or no address the password is still blanked below, so it is dropped.
    if (store != nullptr && mail.isNotEmpty())
        store->storePassword (mail, clearPassword);

    file->setValue (passwordKey, juce::String());
}

void Settings::loadRecentProjects()
{
    const int count = file->getIntValue (recentCountKey, 0);

    // Every distinct entry from 1 to the stored count, in order; the count may be anything, so
    // only the entry keys the file holds are visited.
    std::vector<int> indices;

    for (const auto& key : file->getAllProperties().getAllKeys())
    {
        if (! isRecentEntryKey (key))
            continue;

        // getIntValue reads the digits as a number, so "recentProjects07" gives 7. recentKey (7)
        // is "recentProjects7", so the key check refuses that spelling and each index is taken
        // once.
        const int index = key.substring (recentPrefix.length()).getIntValue();

        if (index >= 1 && index <= count && key == recentKey (index))
            indices.push_back (index);
    }

    std::sort (indices.begin(), indices.end());

    for (const int index : indices)
    {
        const auto entry = file->getValue (recentKey (index));

        // The match is case-sensitive. A repeat later in the order is dropped, and an empty entry
        // is skipped.
        if (entry.isNotEmpty() && ! recentProjects.contains (entry, false))
            recentProjects.add (entry);
    }
}

void Settings::setCredentials (const juce::String& mail, const juce::String& password)
{
    const auto previousMail = getMail();

    file->setValue (mailKey, mail);
    // The clear field is blanked on every sign-in, whatever it held before.
    file->setValue (passwordKey, juce::String());

    if (store != nullptr)
    {
        // Only the last sign-in's password is remembered.
        if (previousMail.isNotEmpty() && previousMail != mail)
            store->removePassword (previousMail);

        // With an address given, an empty password clears what was kept for it instead of storing
        // an empty one.
        if (mail.isNotEmpty())
        {
            if (password.isEmpty())
                store->removePassword (mail);
            else
                store->storePassword (mail, password);
        }
    }

    file->saveIfNeeded();
}

juce::String Settings::getMail() const
{
    return file->getValue (mailKey);
}

juce::String Settings::getPassword() const
{
    const auto mail = getMail();

    if (store == nullptr || mail.isEmpty())
        return {};

    return store->findPassword (mail).value_or (juce::String());
}

void Settings::addRecentProject (const juce::URL& project)
{
    // toString (true) keeps the parameters, so the same file with different query text is a
    // separate entry.
    const auto text = project.toString (true);
    const int existing = recentProjects.indexOf (text, false);

    if (existing >= 0)
        recentProjects.move (existing, 0);
    else
        recentProjects.insert (0, text);

    // Trims from the end, so a longer list read at start shrinks to maxRecentProjects on the first
    // add.
    while (recentProjects.size() > maxRecentProjects)
        recentProjects.remove (recentProjects.size() - 1);

    saveRecentProjects();
}

juce::StringArray Settings::getRecentProjects() const
{
    return recentProjects;
}

void Settings::saveRecentProjects()
{
    // Keys past the new size stay in the file. Loading ignores them because it takes only indices
    // up to the stored count.
    for (int i = 0; i < recentProjects.size(); ++i)
        file->setValue (recentKey (i + 1), recentProjects[i]);

    file->setValue (recentCountKey, recentProjects.size());
    file->saveIfNeeded();
}

} // namespace orlavo
