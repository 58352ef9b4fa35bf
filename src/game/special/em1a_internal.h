#pragma once
// What em1a's units share: its frame-signal bits.
#include <cstdint>

// frame_flags bits em1a's steps set (read back next frame through prev_frame_flags).
inline constexpr uint32_t kEm1aKeep = 0x1;      // keep the think's choice even when it repeats
inline constexpr uint32_t kEm1aFinisher = 0x2;  // the chain's finisher (motion 0x53) plays
inline constexpr uint32_t kEm1aBodyOff = 0x4;   // the body volume takes no hit
inline constexpr uint32_t kEm1aArmour = 0x8;    // a hit does not stop the running action
