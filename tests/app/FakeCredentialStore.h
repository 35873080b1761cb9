#pragma once

#include "app/CredentialStore.h"

#include <map>
#include <memory>

namespace orlavo::test
{

// An in-memory credential store whose contents outlive the store object, so that a second Settings
// (the next start) sees what the first one kept.
class FakeCredentialStore final : public CredentialStore
{
public:
    using Contents = std::map<juce::String, juce::String>;

    explicit FakeCredentialStore (std::shared_ptr<Contents> sharedContents)
        : contents (std::move (sharedContents))
    {
    }

    bool storePassword (const juce::String& account, const juce::String& password) override
    {
        (*contents)[account] = password;
        return true;
    }

    std::optional<juce::String> findPassword (const juce::String& account) override
    {
        const auto found = contents->find (account);

        if (found == contents->end())
            return std::nullopt;

        return found->second;
    }

    void removePassword (const juce::String& account) override
    {
        contents->erase (account);
    }

private:
    std::shared_ptr<Contents> contents;
};

} // namespace orlavo::test
