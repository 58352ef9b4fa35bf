#pragma once
// Records the sound and effect requests the player makes, in place of their stand-ins.
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

struct GameObject;
struct Model;

namespace pltest {

struct SurfaceCall {
  uint32_t flags;
  const Vec4* position;
  int32_t param;
};
struct MotionKeyCall {
  uint32_t kind;
  int32_t motion_set, param;
  const Model* model;
  uint32_t key_flags;
  int32_t key;
};
struct SparkCall {
  GameObject* object;
  const uint8_t* table;
  uint32_t packed;
};
struct SoundCall {
  uint32_t id;
  int32_t param;
  const void* source;  // se_request: the position or object; se_stop: null
  bool stop;
};
struct ServiceCalls {
  std::vector<SoundCall> sounds;      // se_request and se_stop, in call order
  std::vector<SurfaceCall> surfaces;  // se_request_surface
  std::vector<SparkCall> sparks;      // fx12_spawn_hit_sparks
  std::vector<MotionKeyCall> motion_keys;  // se_request_motion_key
};
extern ServiceCalls g_calls;

}  // namespace pltest
