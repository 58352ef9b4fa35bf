// The special mode's timed scene effects, the per-area motion override and the player's sound
// requests.
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/player/player_object.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint16_t kSpecialAreaBase = 0x800;
constexpr uint32_t kOverrideEvent = 0x100000;
constexpr int32_t kOverrideSparkStyle = 0xa0a280c;
constexpr float kOverrideSparkStrength = 0.7f;
constexpr int32_t kSpecialEndEffect = 3;
constexpr uint32_t kSoundAtPosition = 16;

// Accepts codes 0x800, 0x801, 0x802, 0x805, 0x806 and 0x80c. The difference is signed, so a lower
// code such as 0x7ff gives -1 and matches nothing.
bool special_area(uint16_t area) {
  const int32_t d = int32_t(area) - kSpecialAreaBase;
  return d == 0 || d == 1 || d == 2 || d == 5 || d == 6 || d == 12;
}

}  // namespace

void pl_special_mode_step(GameObject* player) {
  if (player == nullptr || !special_area(area_current_code())) return;
  int32_t last = 0;
  // Picks the third effect by kind before anything is spawned, so kinds other than 0 and 2 leave
  // without the two shared effects as well.
  if (player->kind == 0)
    last = 1299;
  else if (player->kind == 2)
    last = 1298;
  else
    return;
  fx14_spawn_scene(player, 1292, 10.0f);
  fx14_spawn_scene(player, 1294, 20.0f);
  fx14_spawn_scene(player, last, 20.0f);
}

// The end effect depends on the mode flag still being set, so call this before clearing it. The
// scene effects are requested with or without the flag, within the area and kind limits of
// pl_special_mode_step.
void pl_special_mode_stop(GameObject* player) {
  if (player == nullptr) return;
  if (pl_block_of(player)->player_flags & kPlSpecialMode)
    fx14_spawn_on_object(player, kSpecialEndEffect);
  pl_special_mode_step(player);
}

void pl_area_motion_override(GameObject* player) {
  if (player == nullptr) return;
  // The high byte of the area code is the stage: 0x80c gives 8.
  const uint32_t stage = area_current_code() >> 8;
  if (stage != 8 && stage != 10) return;
  MotionController* c = player->motion_links.motion.get();
  // The class index has to be tested before the cast below, since other controller classes do not
  // have the layers type.
  if (c == nullptr || c->class_index != kMotionClassLayers) return;
  if (!(motion_get_prev_event(static_cast<MotionControllerLayers*>(c), 0) & kOverrideEvent)) return;
  const Vec4 direction{0.0f, -2.0f, 15.0f, 0.0f};
  fx12_spawn_spark_dir(player, kOverrideSparkStyle, kOverrideSparkStrength, &direction);
}

void pl_se_request(GameObject* player, uint32_t sound) {
  if (player == nullptr) return;
  // The sound follows the model's reference (root) joint; without a model, the position. Both
  // outlive the request, which may keep the address.
  const Model* m = player->model.get();
  const Vec4* at = m ? &m->root.row[3] : &player->position;
  const uint32_t flags =
      (pl_block_of(player)->player_flags & kPlSoundFlag16) ? kSoundAtPosition : 0;
  se_request(sound, 0, at, flags, 0, 0, 0);
}
