#pragma once
// What em1a's units share: its frame-signal bits and the motion calls of its action steps.
#include <cstdint>

#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"

// frame_flags bits em1a's steps set (read back next frame through prev_frame_flags).
inline constexpr uint32_t kEm1aKeep = 0x1;      // keep the think's choice even when it repeats
inline constexpr uint32_t kEm1aFinisher = 0x2;  // the chain's finisher (motion 0x53) plays
inline constexpr uint32_t kEm1aBodyOff = 0x4;   // the body volume takes no hit
inline constexpr uint32_t kEm1aArmour = 0x8;    // a hit does not stop the running action

namespace em1a_step {

inline bool start(EnemyObject* e, uint32_t motion, uint32_t blend, uint32_t frame = 0,
                  uint32_t mode = act::kModeRoot) {
  return act::motion_start(e, motion, blend, frame, mode);
}
inline int32_t frame(EnemyObject* e) { return act::motion_frame(e); }
// The keep call: the controller advances only the motions kept in the frame, so a step that
// waits for a frame keeps its motion too.
inline bool ended(EnemyObject* e) { return act::motion_advance(e); }
inline uint32_t keys(EnemyObject* e) { return act::motion_keys(e); }
// The keep call's whole answer: bit 0x4 once the motion has reached its end.
inline uint32_t keep_result(EnemyObject* e) {
  MotionController* c = act::controller(e);
  return c != nullptr ? motion_ops(c).keep(c, 0) : 0x4;
}

}  // namespace em1a_step
