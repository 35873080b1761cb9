#pragma once

#include <string>

namespace orlavo
{

// What every asset store offers: the extensions of its audio and metadata files, and a refresh
// from the backend.
class AssetManagerBase
{
public:
    virtual ~AssetManagerBase() = default;

    // Message thread. Forgets the packages and fetches the asset list again.
    virtual void refresh() = 0;

    std::string audioExtension { "wav" };
    std::string metadataExtension { "json" };
};

} // namespace orlavo
