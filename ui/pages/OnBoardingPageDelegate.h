#pragma once

namespace orlavo
{

// Hears that the onboarding page has finished: the assets are ready and the project names the
// current audio universe. Message thread.
class OnBoardingPageDelegate
{
public:
    virtual ~OnBoardingPageDelegate() = default;

    virtual void onBoardingFinished() = 0;
};

} // namespace orlavo
