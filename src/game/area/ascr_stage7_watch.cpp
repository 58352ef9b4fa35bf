// The stand-still watch shared by areas 0x705 and 0x715.
#include "game/area/ascr_stage7_watch.h"

#include <cmath>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kEnemyClass = 2, kHiddenClass = 5, kHiddenKind = 210;
constexpr int32_t kStillClass = 2;  // pl_state_query's answer while the player stands still
constexpr uint16_t kStillFrames = 900, kRevealFrames = 120;
constexpr float kNear = 600.0f, kSphereRadius = 100.0f;
constexpr uint32_t kRevealFreezeBit = 0x20000000;
constexpr uint32_t kOrbs = 8;
constexpr uint16_t kOrbLife = 300;
constexpr uint8_t kOrbTypes[32] = {0, 0, 0, 128, 129, 130, 131, 0, 1, 1, 1, 128, 129, 130, 0, 1,
                                   2, 2, 2, 128, 129, 130, 1,   2, 0, 0, 0, 128, 129, 130, 2, 131};

// obj_next takes no argument, so the iteration's cursor lives outside this code; this scan ends
// before hidden_object starts its own.
bool enemy_alive() {
  for (GameObject* o = obj_first(kEnemyClass); o; o = obj_next())
    if (o->alive) return true;
  return false;
}

GameObject* hidden_object() {
  for (GameObject* o = obj_first(kHiddenClass); o; o = obj_next())
    if (o->alive && o->kind == kHiddenKind && o->number == 0) return o;
  return nullptr;
}

// Off the spot this returns before the reset, so the count is held and resumes on return; moving
// while on the spot zeroes it.
void still_step(AscrWatch& watch, const AscrWatchValues& v, GameObject* hidden) {
  CharacterObject& player = game_player();
  if (!ascr_point_in_quad(v.spot, player.position)) return;
  if (pl_state_query(&player, 0) != kStillClass) {
    watch.count = 0;
    return;
  }
  ++watch.count;
  const float dx = hidden->position.x - player.position.x;
  const float dz = hidden->position.z - player.position.z;
  // The 901st counted frame is the first that can pass. The distance leaves out y, so a height
  // difference does not matter.
  if (watch.count > kStillFrames && std::sqrt(dx * dx + dz * dz) < kNear) {
    watch.step = 1;
    pause_source_set(kPauseE, kRevealFreezeBit);
    // shown_step counts up from this zero; reveal_step leaves the count alone.
    watch.count = 0;
  }
}

void reveal_step(AscrWatch& watch, const AscrWatchValues& v, GameObject* hidden) {
  ascr_camera_cut(v.reveal);
  const Vec4 sphere{hidden->position.x, hidden->position.y, hidden->position.z, kSphereRadius};
  // The camera cut is repeated each frame until the whole sphere around the object is inside the
  // clip planes. The orbs then spawn once, because the step has moved on.
  if (Vu0SphereNotInsideClipPlanes(sphere) != 0) return;
  watch.step = 2;
  for (uint32_t i = 0; i < kOrbs; ++i) {
    const uint32_t r = frand_step(g_System.fast_random[0]);
    // Bits 8 to 12 of the random number index the 32 entries, and repeated values make some types
    // likelier.
    fx06_spawn(hidden->position, kOrbTypes[(r >> 8) & 31], kOrbLife);
  }
}

void shown_step(AscrWatch& watch, const AscrWatchValues& v) {
  ascr_camera_cut(v.reveal);
  // The first 120 calls only hold the camera; the 121st sets the end flag and releases the pause
  // taken in still_step. The flag then stops ascr_watch_step at its guards, so the step stays 2.
  if (++watch.count <= kRevealFrames) return;
  game_flag_set(v.end_flag);
  pause_source_clear(kPauseE, kRevealFreezeBit);
}

}  // namespace

void ascr_watch_step(AscrWatch& watch, const AscrWatchValues& v) {
  if (game_flag_test(v.skip_flag) || game_flag_test(v.end_flag) || enemy_alive()) return;
  GameObject* hidden = hidden_object();
  if (!hidden) return;
  switch (watch.step) {
    case 0:
      still_step(watch, v, hidden);
      break;
    case 1:
      reveal_step(watch, v, hidden);
      break;
    case 2:
      shown_step(watch, v);
      break;
    default:
      break;
  }
}
