// Feeds arbitrary text to the catalogue readers. A byte 0x01 splits the input into a package text
// and a sample text that then fill a library; without it both readers read the whole input.
// Any crash, leak or undefined behaviour is a finding, and so is a record that breaks what the
// rest of the application relies on.
#include "model/AssetLibrary.h"
#include "model/CatalogueText.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

// Reports must come with a known kind and a message.
class CheckingReporter final : public orlavo::AlertBase
{
public:
    void show (orlavo::AlertType kind, const std::string&) override
    {
        require (kind >= 0 && kind <= 2);
    }
};
} // namespace

// libFuzzer's entry point, which it declares nowhere for us.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orlavo;

    const std::string input (reinterpret_cast<const char*> (data), size);
    const auto split = input.find ('\x01');
    const auto packageText = split == std::string::npos ? input : input.substr (0, split);
    const auto sampleText = split == std::string::npos ? input : input.substr (split + 1);

    CheckingReporter reporter;
    std::string failure;
    auto packages = parsePackages (packageText, &reporter, &failure);
    require ((packages == nullptr) == ! failure.empty());
    failure.clear();
    auto samples = parseSamples (sampleText, &reporter, &failure);
    require ((samples == nullptr) == ! failure.empty());

    if (samples != nullptr)
        for (const auto* sample : samples->samples)
            require (sample != nullptr && isPlainFileName (sample->name) && sample->gain <= maxSampleGainDecibels);

    if (packages != nullptr)
        for (const auto& package : packages->packages)
            require (package.sonicLogo != nullptr
                     && (package.sonicLogo->name.empty() || isPlainFileName (package.sonicLogo->name)));

    AssetLibrary library;
    library.setCatalogue (std::move (packages), std::move (samples));

    if (auto* list = library.getPackages())
    {
        for (auto& package : *list)
        {
            library.setCurrentPackage (&package);
            require (library.getCurrentPackage() == &package);

            for (auto* sample : package.samples)
            {
                require (sample->package == package.id);
                auto* found = library.findSampleById (sample->id);
                require (found != nullptr && found->id == sample->id);
            }
        }
    }

    return 0;
}
