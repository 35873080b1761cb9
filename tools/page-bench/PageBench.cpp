// Prints the median time to paint the login page at 1440 x 900 (its background image stretched
// over the page, the logo, the fields and the button) beside its peer measured in the same run:
// the background image alone drawn stretched over the same area. Run it from a Release build.
//
//     orlavo_page_bench [--runs N]
#include "backend/UserProfile.h"
#include "ui/pages/LoginPage.h"
#include "ui/resources/EmbeddedResources.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int width = 1440;
constexpr int height = 900;

double medianMilliseconds (int runs, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image target (juce::Image::ARGB, width, height, true);
    std::vector<double> times;

    // One unmeasured run decodes the images into the cache.
    for (int run = 0; run <= runs; ++run)
    {
        juce::Graphics g (target);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        paint (g);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        if (run > 0)
            times.push_back (elapsed);
    }

    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 200;

    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI juce;

    orlavo::UserProfile profile;
    orlavo::LoginPage page (nullptr, nullptr, &profile, nullptr, "ana@orlavo.example", "secret",
                            orlavo::LoginServer::LogStarter(), nullptr);
    page.setSize (width, height);

    const auto pageMs = medianMilliseconds (runs, [&page] (juce::Graphics& g)
                                            {
                                                page.paintEntireComponent (g, false);
                                            });

    const auto background = juce::ImageCache::getFromMemory (OrlavoResources::background_png, OrlavoResources::background_pngSize);
    const auto backgroundMs = medianMilliseconds (runs, [&background] (juce::Graphics& g)
                                                  {
                                                      g.drawImage (background, juce::Rectangle<float> (0.0f, 0.0f, width, height),
                                                                   juce::RectanglePlacement::stretchToFit);
                                                  });

    std::printf ("login page %d x %d, %d runs\n", width, height, runs);
    std::printf ("  median paint of the page:              %8.3f ms\n", pageMs);
    std::printf ("  median paint of its background alone:  %8.3f ms\n", backgroundMs);
    std::printf ("  ratio page / background:               %8.2f\n", backgroundMs > 0.0 ? pageMs / backgroundMs : 0.0);
    return 0;
}
