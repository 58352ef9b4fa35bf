#pragma once
// Records the sound and effect requests the player makes and lets a test stand in for the
// character type's frame, in place of their stand-ins.
#include <cstdint>
#include <functional>
#include <vector>

#include "sdk/vu0_types.h"

struct GameObject;

namespace pltest {

struct SurfaceCall {
  GameObject* object;
  const Vec4* position;
  int32_t joint;
};
struct SparkCall {
  GameObject* object;
  const uint8_t* table;
  uint32_t packed;
};
struct ServiceCalls {
  std::vector<SurfaceCall> surfaces;  // se_request_surface
  std::vector<SparkCall> sparks;      // fx12_spawn_hit_sparks
  std::vector<int32_t> motion_keys;   // se_request_motion_key
};
extern ServiceCalls g_calls;

// Runs as every character type's frame while set.
extern std::function<void(GameObject*)> g_type_frame;

}  // namespace pltest
