#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// Remembers the credentials of the last successful sign-in, so that the next start can fill the
// login page. The application's settings implement it; the login service only writes.
// Message thread.
class CredentialKeeper
{
public:
    virtual ~CredentialKeeper() = default;

    virtual void setCredentials (const juce::String& mail, const juce::String& password) = 0;
};

} // namespace orlavo
