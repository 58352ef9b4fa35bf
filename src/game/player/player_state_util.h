#pragma once
// What the player's state steps share: keeping the motion running on a track, reading track 0's
// frame, events and blend weight, and sounds at a joint of the model.
#include <cstdint>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/object/game_object.h"
#include "game/player/player_motion.h"
#include "game/sound/sound_services.h"

// The controller's keep operation on the track; non-zero once the motion has ended.
inline uint32_t pl_keep(GameObject* player, uint32_t track = 0) {
  MotionController* c = player->motion_links.motion.get();
  return c ? motion_ops(c).keep(c, track) : 0;
}

inline int32_t pl_track_frame(GameObject* player, uint32_t track = 0) {
  MotionControllerLayers* l = pl_layers(player);
  return l ? motion_get_frame(l, track) : 0;
}

inline uint32_t pl_track_events(GameObject* player, uint32_t track = 0) {
  MotionControllerLayers* l = pl_layers(player);
  return l ? motion_get_event(l, track) : 0;
}

// The blend still to run on the track, in frames; 0 once the blend has settled.
inline float pl_track_blend(GameObject* player, uint32_t track = 0) {
  MotionControllerLayers* l = pl_layers(player);
  return l ? motion_get_blend_weight(l, track) : 0.0f;
}

inline void pl_track_speed(GameObject* player, int32_t speed, uint32_t track = 0) {
  if (MotionControllerLayers* l = pl_layers(player)) motion_set_speed(l, speed, track);
}

// The current motion number of the first controller (without its bank).
inline uint32_t pl_current_motion(const GameObject* player) {
  const MotionController* c = player->motion_links.motion.get();
  return c ? motion_get_current_motion(c) : 0xffffffffu;
}

// The joint's world position, or the player's position without a model or joint.
inline const Vec4* pl_joint_point(GameObject* player, uint32_t joint) {
  const Model* m = player->model.get();
  const Mat4* j = m ? model_world_matrix(m, joint) : nullptr;
  return j ? &j->row[3] : &player->position;
}

inline void pl_joint_sound(GameObject* player, uint32_t id, uint32_t joint) {
  se_request(id, 0, pl_joint_point(player, joint), 0, 0, 0, 0);
}
