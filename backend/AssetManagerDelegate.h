#pragma once

#include <string>

namespace orlavo
{

// Hears how the asset store is doing. Called on the store's own thread: an implementation only
// records what it is told and shows it from the message thread.
class AssetManagerDelegate
{
public:
    virtual ~AssetManagerDelegate() = default;

    // A status text and the fraction done, from 0 to 1.
    virtual void downloadProgress (const std::string& message, double fraction) = 0;

    // The store is up to date: the package list and the current package may now be read.
    virtual void assetsReady() = 0;
};

} // namespace orlavo
