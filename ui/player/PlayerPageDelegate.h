#pragma once

namespace orlavo
{

// What the player page asks of its owner. Message thread only.
class PlayerPageDelegate
{
public:
    virtual ~PlayerPageDelegate() = default;

    // The video player's "Save Project" was clicked.
    virtual void saveRequested() = 0;
};

} // namespace orlavo
