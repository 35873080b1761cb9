#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace orlavo
{

// The signed-in user as the application shows them: the e-mail address of the sign-in and the
// first name from the backend's user details, both empty until then.
//
// Message thread only: the login service writes both fields there (the first name arrives on a
// worker and is handed to the message thread first) and the menus and pages read them there.
// Deferred writers hold a juce::WeakReference to it, so a profile destroyed first is left alone.
struct UserProfile final
{
    std::string email;
    std::string firstName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserProfile)
};

} // namespace orlavo
