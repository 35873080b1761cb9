#pragma once

namespace orlavo
{

// Hears that the user has signed in on the login page. Message thread.
class LoginPageDelegate
{
public:
    virtual ~LoginPageDelegate() = default;

    virtual void loginSucceeded() = 0;
};

} // namespace orlavo
