/*
 * Stands in for the sound and effect services, so that requests made by the code under test land
 * in the global g_calls, where a test reads them back. Order is kept within a list but not between
 * lists, and entries pile up until a test clears them. Pointers are stored as given, so what they
 * point to must outlive any check that follows them.
 */
#include "player_doubles.h"

#include "game/effect/effect_services.h"
#include "game/sound/sound_services.h"

namespace pltest {
ServiceCalls g_calls;
}  // namespace pltest

// The sound manager's effect requests.
void se_request(uint32_t id, int32_t param, const void* source, uint32_t, int32_t, uint8_t,
                int32_t) {
  // The four unnamed arguments are dropped, so requests differing only in those look identical to
  // a test.
  pltest::g_calls.sounds.push_back({id, param, source, false});
}
void se_stop(uint32_t id, int32_t param) {
  pltest::g_calls.sounds.push_back({id, param, nullptr, true});
}
void se_stop_voices(int32_t, int32_t) {}
void se_request_motion_key(uint32_t kind, int32_t, int32_t motion_set, int32_t param,
                           const Model* model, uint32_t key_flags, int32_t key) {
  pltest::g_calls.motion_keys.push_back({kind, motion_set, param, model, key_flags, key});
}
void se_request_joint_surface(int32_t, int32_t, int32_t, int32_t, const Model*) {}
void se_request_surface(uint32_t flags, const Vec4* position, int32_t param) {
  pltest::g_calls.surfaces.push_back({flags, position, param});
}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}

// The effect families' spawns.
int32_t fx07_spawn_part_glow(GameObject*, uint8_t, uint8_t) { return 0; }
int32_t fx07_spawn_part_trails(GameObject*, uint8_t, uint8_t, uint8_t) { return 0; }
void fx11_spawn_glint(const Vec4*, uint8_t) {}
int32_t fx12_spawn_hit_sparks(GameObject* object, const uint8_t* table, uint32_t packed) {
  pltest::g_calls.sparks.push_back({object, table, packed});
  // Reports 1, unlike the glow and trail spawns, which return 0 and leave no record.
  return 1;
}
void fx12_spawn_spark_dir(GameObject*, int32_t, float, const Vec4*) {}
void fx14_spawn_on_object(GameObject*, int32_t) {}
void fx14_spawn_scene(GameObject*, int32_t, float) {}
