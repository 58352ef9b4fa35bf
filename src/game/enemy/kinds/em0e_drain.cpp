// em0e's hold on a caught player (run as the player's interaction step) and its pose that claims
// the collectables.
#include "class/c_motion.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_world.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em0e_internal.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em0e;

// Lets em0e hold a caught player and later gather what the hold shook loose. em0e_drain_cb runs on
// the player, with its phase in the player's step and its counters in the holder's work block; it
// drains on the beats of the motion until the beats run out or the player has struggled enough.
// drain_pose runs on the enemy instead and makes it the absorber of the collectables for a while.
constexpr uint32_t kHsHeld = 0x8;
constexpr uint32_t kMotionBeat = 0x4;
constexpr uint8_t kBeats[4] = {3, 5, 7, 9};
constexpr uint8_t kStruggle[4] = {20, 30, 45, 50};
constexpr uint32_t kSoundEscape = 0x04000004;
constexpr uint8_t kOrbGauge = 0x81, kOrbPoints = 0x82, kOrbGaugeSmall = 1, kOrbPointsSmall = 2;
constexpr uint16_t kOrbLife = 300;

struct DrainRow {
  uint8_t joint;
  uint8_t drained, escape;  // bank 1
};
// Chosen by the player's kind; kinds from 4 up use the first row.
constexpr DrainRow kRows[4] = {{17, 0x00, 0x01}, {16, 0x08, 0x09}, {16, 0x00, 0x01},
                               {16, 0x10, 0x11}};

enum : uint8_t { kDrainStart, kDrained, kEscape };

// A motion of the enemy's bank 1 played on the player.
void play(GameObject* player, const EnemyObject* e, uint8_t motion, uint32_t blend) {
  MotionController* c = player->motion_links.motion_current.get();
  const uint32_t bank = e->motion_banks[1];
  if (c == nullptr || bank == 0) return;
  motion_ops(c).start(c, bank, motion_code(motion, blend, 0), act::kModeRoot);
}

// One take: the gauge first, the points when the gauge had nothing.
void take(GameObject* player, const DrainRow& r, int32_t gauge, uint8_t gauge_orb,
          uint8_t points_orb) {
  Vec4 at = player->position;
  if (player->model.get() != nullptr) joint_world_position(player, uint16_t(0x8000 | r.joint), &at);
  // An orb appears only for something really taken: the points are tried when the gauge gave
  // nothing, and if both are empty nothing spawns.
  if (pl_add_weapon_gauge(player, gauge) != 0)
    fx06_spawn(at, gauge_orb, kOrbLife);
  else if (pl_add_points(player, -50) != 0)
    fx06_spawn(at, points_orb, kOrbLife);
}

int32_t release(GameObject* player) {
  pl_block_of(player)->hit_state &= ~kHsHeld;
  pl_interact_end(player, 0);
  return 1;
}

// Asking also keeps the motion going, so the held step calls it and ignores the answer. A player
// without a controller counts as ended, so the escape cannot hang.
bool motion_ended(GameObject* player) {
  MotionController* c = player->motion_links.motion_current.get();
  return c == nullptr || (motion_ops(c).keep(c, 0) & 1u) != 0;
}

uint32_t motion_flags(GameObject* player) {
  MotionController* c = player->motion_links.motion_current.get();
  if (c == nullptr) return 0;
  if (c->kind == 1) return motion_get_event(static_cast<MotionControllerLayers*>(c), 0);
  return c->event;
}

}  // namespace

uint32_t em0e_drain_record() {
  // The static registers the routine on the first call; later calls return the same record.
  static const uint32_t record = pl_interact_routine_add(em0e_drain_cb);
  return record;
}

// Must agree with the length of kRows.
uint32_t em0e_drain_rows() { return 4; }

int32_t em0e_drain_cb(GameObject* player) {
  GameObject* o = pl_block_of(player)->interact_object.get();
  // A holder removed without dying lets go at once.
  if (o == nullptr || !obj_is_valid(o) || o->class_id != 2) return release(player);
  EnemyObject* e = enemy_of(o);
  Em0eWork& w = work(e);
  // A dying holder still exists, so its ring is told to release as well.
  if (e->hp < 0) {
    ring_mode_set(w, kRingRelease);
    return release(player);
  }
  const DrainRow& r = kRows[player->kind < 4 ? player->kind : 0];
  const uint8_t d = game_record().difficulty & 3;
  switch (player->step) {
    case kDrainStart:
      play(player, e, r.drained, 4);
      pl_block_of(player)->hit_state |= kHsHeld;
      player->step = kDrained;
      w.drain_beats = kBeats[d];
      w.drain_struggle = kStruggle[d];
      for (int i = 0; i < 2; ++i) take(player, r, -280, kOrbGauge, kOrbPoints);
      return 0;
    case kDrained: {
      motion_ended(player);
      // The zero test keeps the 8-bit counter from wrapping to 255. Struggling free does not end
      // the hold on the spot: it empties the beats, and the next beat starts the escape.
      if (pl_block_of(player)->input_analog_changed != 0 && w.drain_struggle != 0 &&
          --w.drain_struggle == 0)
        w.drain_beats = 0;
      if (!(motion_flags(player) & kMotionBeat)) return 0;
      // On difficulty 0 three beats are counted off and the fourth starts the escape. The takes
      // below run on that one too, so an unbroken hold asks for 2 * 280 + 4 * 3 * 140 = 2240 of
      // gauge.
      if (w.drain_beats != 0) {
        --w.drain_beats;
      } else {
        play(player, e, r.escape, 0);
        player->step = kEscape;
        ring_mode_set(w, kRingRelease);
        se_stop(kSoundHold, 0);
        se_request(kSoundEscape, 0, &player->position, 0, 0, 0, 0);
      }
      for (int i = 0; i < 3; ++i) take(player, r, -140, kOrbGaugeSmall, kOrbPointsSmall);
      return 0;
    }
    default:
      if (!motion_ended(player)) return 0;
      return release(player);
  }
}

namespace em0e {

void drain_pose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, 0xc8, 3, 15, act::kModeRootKeep);
      e->hit_state |= act::kHsReaction;
      e->busy = 1;
      e->target_level = act::kTargetStanding;
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (act::motion_frame(e) > 20) {
        e->turn_count = 480;
        e->step = 2;
      }
      break;
    case 2:
      act::motion_advance(e);
      // Claimed again on each call of this step, for at most 480 calls, or until no collectable is
      // left.
      g_EffectManager.work.accumulator = emu::to_addr(static_cast<GameObject*>(e));
      if (--e->turn_count <= 0 || effect_collectable_count() == 0) e->step = 3;
      break;
    default:
      // The collectables go back to whoever claims them next.
      if (fx06_absorber() == e) g_EffectManager.work.accumulator = 0;
      if (act::motion_advance(e)) {
        e->busy = 0;
        e->target_level = act::kTargetStanding;
      }
      break;
  }
}

}  // namespace em0e
