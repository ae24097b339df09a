// The stagnation policy: what a running game does after a generation in which
// no long-dead cell faded any further, once it is past generation 150. Both
// the step cycle and the "as fast as possible" loop ask it.
//
// Pure C++: no window, no Qt.
#pragma once

#include "game/options.h"

#include <cstdint>

// The policy leaves a game alone until it is past this generation.
inline constexpr std::int32_t kStagnationFromGeneration = 150;

enum class CStagnationAction
{
    None,
    Stop,
    Restart, // the restart timer, then a new game
};

// What the policy does after a generation of a running game: `fading` is the
// step's flag (a cell dead for 12 or more generations aged further),
// `generation` the number of the generation now current.
[[nodiscard]] constexpr CStagnationAction StagnationActionAfter(CStagnationMode mode, bool fading,
                                                                std::int32_t generation)
{
    if (fading || generation <= kStagnationFromGeneration)
        return CStagnationAction::None;
    switch (mode)
    {
    case CStagnationMode::Stop:
        return CStagnationAction::Stop;
    case CStagnationMode::Restart:
        return CStagnationAction::Restart;
    case CStagnationMode::Continue:
        break;
    }
    return CStagnationAction::None;
}
