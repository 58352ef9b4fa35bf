// em11's own steps: the swallow, the snatch with the cling it starts on the player and the drain,
// the death with the haul's conversion, the growing in, the instant appearance and the vanish.
#include <algorithm>
#include <cmath>

#include "class/c_motion.h"
#include "game/area/ascr_helpers.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx06_world.h"
#include "game/effect/joint_position.h"
#include "game/effect2/fx30.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em11_internal.h"
#include "game/enemy/kinds/em11_pending.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/hit_reception.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em11;

// Moves em11 through its longer actions, each a step machine on e->parameter. The snatch and the
// hold work as a pair: snatch lands the hand and begins an interaction, then em11_hold_cb runs on
// the player, advances player->step, carries the enemy on a joint and drains, while snatch waits
// in its default step for the player to leave the held state. Both sides write e->parameter and
// e->turn_count, so a change to either must be checked against the other. Drained amounts gather
// in Em11Work and become drop counts, which die converts once; vanish ends in that same death with
// the loot kept.
constexpr uint16_t kVanishTime[4] = {420, 360, 300, 240};
// Ticks of draining by difficulty. The hold ends when the count passes the entry, so 200 allows
// six drains, at ticks 32 to 192, and 360 allows eleven.
constexpr uint16_t kClingTime[4] = {200, 240, 300, 360};
// How many small drops one large drop stands for, by pair; kThreshold is the small count above
// which they are packed into large ones.
constexpr uint8_t kWeight[3] = {2, 2, 10};
constexpr uint8_t kThreshold[3] = {8, 8, 20};
// Indexed by the buzz interval, not by time: the interval shrinks as the buzz quickens, so the
// walk goes from the end of the table towards its start and the spin grows.
constexpr uint16_t kGrowSpin[29] = {128, 128, 128, 128, 128, 128, 128, 96, 96, 96,
                                    96,  96,  88,  88,  88,  80,  80,  64, 64, 48,
                                    48,  48,  36,  36,  32,  32,  28,  24, 16};
constexpr uint16_t kVanishSpin[29] = {128, 128, 128, 128, 128, 128, 128, 96, 96, 96,
                                      96,  64,  64,  64,  48,  48,  48,  48, 40, 40,
                                      32,  32,  20,  20,  18,  18,  16,  16, 16};
constexpr uint32_t kSoundHand = 0xa001102, kSoundLanded = 0x12001102, kSoundCling = 0xb001102;
constexpr uint32_t kSoundDrain = 0xc001102, kSoundVanish = 0x16001102;
constexpr uint32_t kVolumeBlocked = 0x8;
constexpr uint32_t kCollNoPush = 0x2;
constexpr uint32_t kControllerHeld = 0x2;
constexpr uint8_t kPlayerHeld = 13;
constexpr float kGrowStep = 1.0f / 180.0f, kShrinkStep = 1.0f / 120.0f;

// The hold table by player character: hold, held loop, release (bank << 8 | motion of the
// enemy's banks). Characters without a row cannot be held.
constexpr uint16_t kHold[2][3] = {{0x0000, 0x0001, 0x0002}, {0x0008, 0x0009, 0x000a}};
// Values of player->step. Loop and shake alternate as the player struggles; passing the shake's
// last frame leads to the throw, while running out of ticks leads to the release, from the shake
// by way of time-up.
enum : uint8_t {
  kHoldStart,
  kHoldGrip,
  kHoldLoop,
  kHoldShake,
  kHoldThrown,
  kHoldTimeUp,
  kHoldRelease
};
enum : uint32_t { kModeHold = 0x840, kModeHoldBack = 0x8c0 };

// Intervals start at 36, past the table, so the spin stays 0 through 34, 32 and 30. The first
// entry used is number 28, after 36 + 34 + 32 + 30 = 132 ticks.
uint16_t spin_entry(const uint16_t (&t)[29], uint8_t i) { return i < 29 ? t[i] : 0; }

void buzz_tick(EnemyObject* e, const uint16_t (&spin)[29], uint32_t id) {
  Em11Work& w = work(e);
  // Compares for equality, so whoever sets buzz_interval must also clear tick_count; a count
  // already past the interval would run on until its 16 bits wrap.
  if (++w.tick_count != w.buzz_interval) return;
  sound(e, id);
  // Each buzz brings the next one two ticks nearer, down to a gap of 6.
  w.buzz_interval = uint8_t(std::max(6, w.buzz_interval - 2));
  w.tick_count = 0;
  w.spin = spin_entry(spin, w.buzz_interval);
}

void spin_step(EnemyObject* e) {
  Em11Work& w = work(e);
  // Angles are kept to 12 bits, so 4090 plus a spin of 16 comes round to 10.
  e->angles.y = int16_t((e->angles.y + w.spin) & 0xfff);
  w.spin = std::min<uint16_t>(w.spin, 256);
}

void appeared(EnemyObject* e) {
  Em11Work& w = work(e);
  w.flags |= kEm11Ready;
  w.buzz_on = 0;
  se_stop(kSoundGrowBuzz, 0);
  fx30_spawn_on_enemy(e);
  sound(e, kSoundBuzz);
}

// Plays a motion from the enemy's banks on the player's controller. The high byte of word picks
// the bank and the low byte the motion, so 0x0009 is motion 9 of bank 0. A missing controller or
// an empty bank leaves the player's motion as it was.
void hold_play(GameObject* player, const EnemyObject* e, uint16_t word, uint32_t blend,
               uint32_t frame, uint32_t mode) {
  MotionController* c = act::controller(player);
  if (c == nullptr) return;
  const uint32_t bank = e->motion_banks[(word >> 8) & 3];
  if (bank == 0) return;
  motion_ops(c).start(c, bank, motion_code(word, blend, frame), mode);
}

// The player leads and the enemy is placed on him, so this runs after his motion has advanced
// wherever the two must not drift apart by a frame.
void follow(GameObject* player, EnemyObject* e) {
  const uint16_t joint = player->kind == 0 ? 17 : 16;
  if (player->model.get() != nullptr)
    joint_world_position(player, uint16_t(0x8000 | joint), &e->position);
  else
    e->position = player->position;
}

int32_t hold_end(GameObject* player) {
  if (MotionController* c = act::controller(player)) c->flags &= ~kControllerHeld;
  Em11PlayerFields& f = em11_player_fields(player);
  f.body_flags &= ~kBodyClinging;
  // Nothing counts the kept no-hit window down: it ends with the hold, or no later snatch
  // would ever pass its test.
  f.no_hit_frames = 0;
  pl_interact_end(player, 0);
  return 1;
}

void let_go(EnemyObject* e) {
  e->coll_flags &= ~kCollNoPush;
  e->body_flags &= ~kBodyClinging;
  work(e).flags &= uint8_t(~(kEm11Swallow | kEm11Pose));
}

// Height is ignored. Without a player it gives 0 both before and after a flight step, so the
// snatch then ends by its timer and not by distance.
float player_hdist(const Vec4& at) {
  GameObject* p = obj_player();
  if (p == nullptr) return 0.0f;
  return std::hypot(p->position.x - at.x, p->position.z - at.z);
}

void coast_to_rest(EnemyObject* e) {
  GameObject* p = obj_player();
  const Vec4 to = p != nullptr ? p->position : e->position;
  fly3(e, to, 2.0f, 0.0f);
  flyy(e, target_at(e), 0.02f, 0.5f);
  e->move_vel.x *= 0.98f;
  e->move_vel.y *= 0.98f;
  e->move_vel.z *= 0.98f;
}

void turn_to_player(EnemyObject* e, int32_t step) {
  if (GameObject* p = obj_player()) obj_turn_toward_point(e, p->position.x, p->position.z, step);
}

}  // namespace

namespace em11 {

// Parameter 0 sets the flags, 1 brakes until slow, 2 holds the pose while collectables remain, and
// 3 is finished and does nothing more.
void swallow(EnemyObject* e) {
  Em11Work& w = work(e);
  switch (e->parameter) {
    case 0:
      w.flags = uint8_t((w.flags | kEm11Moving) & ~kEm11Ready);
      e->parameter = 1;
      [[fallthrough]];
    case 1:
      fly3(e, target_at(e), 2.0f, 0.0f);
      flyy(e, target_at(e), 0.02f, 0.5f);
      e->move_vel.x *= 0.98f;
      e->move_vel.y *= 0.99f;
      e->move_vel.z *= 0.98f;
      if (!slow(e)) return;
      w.flags = uint8_t((w.flags & ~kEm11Moving) | kEm11Swallow | kEm11Pose);
      seq_restart(e, 1);
      e->parameter = 2;
      return;
    case 2:
      // Names this enemy as the absorber again on every frame while collectables remain.
      g_EffectManager.work.accumulator = emu::to_addr(static_cast<GameObject*>(e));
      if (effect_collectable_count() != 0) return;
      // Clears the claim only if it is still this enemy's, so one made by another object survives.
      if (fx06_absorber() == e) g_EffectManager.work.accumulator = 0;
      e->turn_count = 0;
      w.flags = uint8_t((w.flags & ~(kEm11Swallow | kEm11Pose)) | kEm11Ready);
      seq_restart(e, 0);
      e->parameter = 3;
      return;
    default:
      return;
  }
}

// Parameter 0 puts the hand out, 1 darts at the player, 2 coasts to rest, 3 hovers ready for the
// think, and 4, caught by the default, clings.
void snatch(EnemyObject* e) {
  Em11Work& w = work(e);
  GameObject* p = obj_player();
  switch (e->parameter) {
    case 0:
      e->parameter = 1;
      w.flags = uint8_t((w.flags & ~kEm11Ready) | kEm11Snatch | kEm11Moving);
      e->body_flags |= kBodyNoPush;
      hand_volumes(e, true);
      sound(e, kSoundHand);
      // The countdown of the dart, at most 120 flight steps.
      e->turn_count = 120;
      w.snatching = 1;
      [[fallthrough]];
    case 1: {
      // The child may be gone or be something else, so it is cast to a part only after its
      // validity and class have been checked.
      GameObject* h = e->children[0].get();
      auto* hand = h != nullptr && obj_is_valid(h) && h->class_id == 4 ? static_cast<PartObject*>(h)
                                                                       : nullptr;
      const bool struck =
          hand != nullptr && p != nullptr && hand->hits_dealt != 0 && hand->struck.get() == p;
      const bool blocked = struck && (hand->struck_volume_flags & kVolumeBlocked);
      if (struck && !blocked) {
        sound(e, kSoundLanded);
        w.flags &= uint8_t(~kEm11Snatch);
        hand_volumes(e, false);
        w.snatching = 0;
        pad_vibrate_preset(2, 0);
        // Wraps the difference into -2048 to 2047 before taking its size, so 3840 counts as 256.
        // The limit of 720 lets the enemy cling only within about 63 degrees of the player's
        // front.
        const int32_t facing = std::abs(int16_t(
            ((obj_angle_to_point(p, e->position.x, e->position.z) - p->angles.y + 0x800) & 0xfff) -
            0x800));
        // Only the characters with a row of the hold table are held.
        if (facing <= 720 && static_cast<ActorObject*>(p)->hp >= 0 && p->kind < 2) {
          Em11PlayerFields& f = em11_player_fields(p);
          // The player's no-hit window would make the interaction refuse, so it is cleared for the
          // attempt and put back if the attempt fails.
          const uint8_t kept = f.no_hit_frames;
          f.no_hit_frames = 0;
          if (pl_interact_begin(p, e, em11_hold_record(), true)) {
            e->coll_flags |= kCollNoPush;
            e->body_flags |= kBodyClinging;
            f.body_flags |= kBodyClinging;
            e->parameter = 4;
            sound(e, kSoundCling);
          } else {
            f.no_hit_frames = kept;
          }
        }
      } else {
        // Measured around the flight step: a distance that grows means the enemy has passed the
        // player, and the dart ends there, as it does on a block or when the countdown runs out.
        const float before = player_hdist(e->position);
        fly3(e, target_at(e), 2.5f, 0.18f);
        --e->turn_count;
        if (player_hdist(e->position) > before || e->turn_count <= 0 || blocked) {
          e->parameter = 2;
          w.flags &= uint8_t(~kEm11Snatch);
          w.snatching = 0;
          e->body_flags &= ~kBodyNoPush;
          hand_volumes(e, false);
          // A blocked hand skips the coasting and goes straight to move step 7.
          if (blocked) {
            e->turn_count = 0;
            enemy_state_set(e, kStateMove, 7);
          }
        }
      }
      flyy(e, target_at(e), 0.02f, 0.5f);
      turn_to_player(e, 100);
      return;
    }
    case 2:
      coast_to_rest(e);
      if (std::fabs(e->move_vel.x) < 0.5f && ascr_fabs(e->move_vel.z) < 0.5f) {
        e->parameter = 3;
        w.flags |= kEm11Ready;
        seq_restart(e, 0);
      }
      turn_to_player(e, 100);
      return;
    case 3:
      w.flags |= kEm11Ready;
      bob(e, 0.002f, 0.5f);
      turn_to_player(e, 20);
      return;
    default:
      // The no-hit window is renewed while the player is held. Once he leaves that state, the
      // marks of the cling are taken back here however the hold ended, and the enemy goes on to
      // coast.
      e->no_hit_frames = 3;
      if (p != nullptr && p->state == kPlayerHeld) return;
      e->coll_flags &= ~kCollNoPush;
      e->body_flags &= ~(kBodyNoPush | kBodyClinging);
      e->parameter = 2;
      w.flags &= uint8_t(~(kEm11Swallow | kEm11Pose));
      e->move_vel.x = 0.0f;
      e->move_vel.z = 0.0f;
      seq_restart(e, 0);
      return;
  }
}

void die(EnemyObject* e) {
  Em11Work& w = work(e);
  e->no_hit_frames = 127;
  switch (e->parameter) {
    case 0:
      e->parameter = 1;
      e->busy = 1;
      e->target_level = 0;
      w.flags = uint8_t((w.flags & ~kEm11Ready) | kEm11Moving);
      // The buzz interval now counts frames of flight before the death proper: 16 when killed, 2
      // when escaping.
      w.buzz_interval = (w.flags & kEm11Escaping) ? 2 : 16;
      // Belongs in this step because it runs once; a second pass would multiply the haul again.
      em11_drop_convert(e);
      return;
    case 1: {
      if (--w.buzz_interval == 0) {
        e->parameter = 2;
        w.flags &= uint8_t(~kEm11Moving);
        return;
      }
      const Vec4 t = target_at(e);
      flyxz(e, t, 4.5f, -0.15f);
      float& vy = e->move_vel.y;
      // Pushes away from the target's height, not towards it, and damps the speed once it exceeds
      // 1.
      vy += e->position.y > t.y ? 0.15f : -0.15f;
      if (std::fabs(vy) > 1.0f) vy *= 0.95f;
      e->position.y += vy;
      return;
    }
    case 2:
      enemy_death_start(e);
      se_stop(kSoundBuzz, 0);
      if (w.flags & kEm11Escaping) {
        e->parameter = 4;
        // Marks the drops as already dealt with, so an escaping enemy takes its loot along.
        e->drop_done = 1;
        w.flags &= uint8_t(~kEm11Moving);
      } else {
        e->parameter = 3;
        w.flags |= kEm11Moving;
      }
      return;
    case 3:
      flyxz(e, target_at(e), 4.5f, -0.15f);
      flyy(e, target_at(e), -0.15f, 1.0f);
      [[fallthrough]];
    default:
      e->routine = kRoutineEnd;
      enemy_state_word_set(e, 0);
      // vanish sets this flag while shrinking, which is how an escape ends in state 1 and a kill
      // in state 0.
      if (w.flags & kEm11Escaped) e->state = 1;
      return;
  }
}

void grow_in(EnemyObject* e) {
  Em11Work& w = work(e);
  e->no_hit_frames = 3;
  switch (e->parameter) {
    case 0:
      e->parameter = 1;
      e->turn_count = 0;
      e->busy = 1;
      e->scale = Vec4{1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, e->scale.w};
      w.flags &= uint8_t(~kEm11Ready);
      w.buzz_interval = 36;
      w.tick_count = 0;
      w.no_check = 1;
      return;
    case 1: {
      // The high four bits of spawn_mode give a distance in hundreds. With 5 it waits until the
      // target is between 400 and 600 away; 0 starts at once.
      const uint8_t ring = e->spawn_mode >> 4;
      if (ring != 0 && std::fabs(e->target_hdist - float(ring) * 100.0f) > 100.0f) return;
      e->parameter = 2;
      e->flags |= 0x2;
      w.buzz_on = 1;
      return;
    }
    default:
      spin_step(e);
      // Grows on every third frame. From 1/60 the 121 steps reach only about 0.69, so the
      // assignment at the end is what brings the scale to 1.
      if (e->turn_count % 3 == 0) {
        e->scale.x = std::min(1.0f, e->scale.x + kGrowStep);
        e->scale.y = std::min(1.0f, e->scale.y + kGrowStep);
        e->scale.z = std::min(1.0f, e->scale.z + kGrowStep);
      }
      if (++e->turn_count > 360) {
        enemy_state_word_set(e, 0);
        e->busy = 0;
        e->target_level = 3;
        e->think_sub = 0;
        w.no_check = 0;
        e->scale = Vec4{1.0f, 1.0f, 1.0f, e->scale.w};
        appeared(e);
      }
      buzz_tick(e, kGrowSpin, kSoundGrowBuzz);
      return;
  }
}

// Reaches the end of grow_in in one call, but with target_level 0 and think_sub 3 where grow_in
// leaves 3 and 0, and with no no-hit window left.
void instant(EnemyObject* e) {
  Em11Work& w = work(e);
  e->turn_count = 0;
  e->scale = Vec4{1.0f, 1.0f, 1.0f, e->scale.w};
  w.buzz_interval = 36;
  w.tick_count = 0;
  e->flags |= 0x2;
  enemy_state_word_set(e, 0);
  e->busy = 0;
  e->target_level = 0;
  e->think_sub = 3;
  e->no_hit_frames = 0;
  appeared(e);
}

void vanish(EnemyObject* e) {
  Em11Work& w = work(e);
  GameObject* p = obj_player();
  switch (e->parameter) {
    case 0:
      e->parameter = 1;
      w.flags = uint8_t((w.flags & ~(kEm11Ready | kEm11Snatch)) | kEm11Escaping);
      e->turn_count = 0;
      w.buzz_interval = 36;
      w.tick_count = 0;
      break;
    case 1:
      ++e->turn_count;
      // The turn per frame is half the frame count, so the spin quickens steadily: after 240
      // frames it is 120 units a frame.
      e->angles.y = int16_t((e->angles.y + e->turn_count / 2) & 0xfff);
      if (w.patrol)
        flyy(e, w.target_pt, 0.01f, 0.3f);
      else if (p != nullptr && e->position.y > w.home_y)
        flyy(e, p->position, 0.01f, 0.3f);
      // The wait shortens from 420 frames to 240 as difficulty rises; the mask keeps the index
      // inside the table.
      if (e->turn_count >= kVanishTime[game_record().difficulty & 3]) {
        e->body_flags |= kBodyNoPush;
        e->parameter = 2;
        e->turn_count = 0;
        e->no_hit_frames = 2;
      }
      if (p != nullptr && pl_state_query(p, 0) == 2) {
        const Vec4 t = target_at(e);
        if (special(2)) {
          flyxz(e, t, 1.5f, 0.1f);
          flyy(e, t, 0.05f, 1.5f);
        } else {
          flyxz(e, t, 0.3f, 0.02f);
          flyy(e, t, 0.01f, 0.3f);
        }
      }
      break;
    default:
      ++e->turn_count;
      spin_step(e);
      e->scale.x = std::max(0.0f, e->scale.x - kShrinkStep);
      e->scale.y = std::max(0.0f, e->scale.y - kShrinkStep);
      e->scale.z = std::max(0.0f, e->scale.z - kShrinkStep);
      // 120 steps of 1/120 take a full-sized body to nothing, and the death step then finishes the
      // escape.
      if (e->turn_count >= 120) {
        e->kind_flags |= 0x400;
        enemy_state_set(e, kStateReaction, kReactDie);
      }
      w.flags |= kEm11Escaped;
      e->no_hit_frames = 2;
      break;
  }
  bob(e, 0.002f, 0.5f);
  buzz_tick(e, kVanishSpin, kSoundVanish);
}

}  // namespace em11

// Works on three pairs of small and large drops: unpacks the large into small ones, multiplies by
// 1.5, 2, 2.5 or 3 according to hit_mult, then packs again. For the third pair, 5 small and 1
// large with hit_mult 2 make 15, then 37, which packs into 2 large and 17 small.
void em11_drop_convert(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  uint8_t* d = e->drop_counts;
  constexpr uint8_t kKept[6] = {0, 0, 1, 0, 2, 0};
  // A haul that still equals these counts is left unconverted.
  if (std::equal(d, d + 6, kKept)) return;
  const uint8_t mult = work(e).hit_mult;
  for (int k = 0; k < 3; ++k) {
    uint8_t& small = d[2 * k];
    uint8_t& large = d[2 * k + 1];
    // Saturating, so a large haul never wraps into a small drop.
    uint32_t s = std::min<uint32_t>(255, small + uint32_t(large) * kWeight[k]);
    large = 0;
    switch (mult) {
      case 0:
        s = s + s / 2;
        break;
      case 1:
        s = s * 2;
        break;
      case 2:
        s = s * 2 + s / 2;
        break;
      default:
        s = s * 3;
        break;
    }
    // Capped again after the multiplication, so both counts fit a byte: 255 in a pair of weight 2
    // packs into 124 large and 7 small.
    s = std::min<uint32_t>(s, 255);
    while (s > kThreshold[k]) {
      s -= kWeight[k];
      ++large;
    }
    small = uint8_t(s);
  }
}

uint32_t em11_hold_record() {
  // The static registers the callback on the first call only; later snatches reuse the same
  // record.
  static const uint32_t record = pl_interact_routine_add(em11_hold_cb);
  return record;
}

uint16_t em11_drain_tick(GameObject* o, GameObject* player) {
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  // Drains on every 32nd tick, but returns the count each time, because the caller compares it
  // with the cling time on every frame.
  if (++w.tick_count % 32 != 0) return w.tick_count;
  CharacterBlock* b = pl_block_of(player);
  if (b->power != 0 && b->gauge > 0) {
    // Takes at most 35, so four full drains make the 140 that add one drop; what exceeds 140 is
    // carried over. Hit points follow the same pattern with 45 and 180.
    const int32_t amount = std::min<int32_t>(b->gauge, 35);
    w.gauge_taken = uint16_t(w.gauge_taken + amount);
    pl_add_weapon_gauge(player, -amount);
    if (w.gauge_taken >= 140) {
      w.gauge_taken = uint16_t(w.gauge_taken - 140);
      ++e->drop_counts[2];
    }
  } else if (const int32_t hp = static_cast<ActorObject*>(player)->hp; hp > 0) {
    // Below 45 it asks four times what is left; the player's damage clamp settles it.
    const int32_t amount = hp >= 45 ? 45 : 4 * hp;
    // Adds the amount asked for, not the amount lost: with 10 hit points left it counts 40.
    w.hp_taken = uint16_t(w.hp_taken + amount);
    pl_take_damage(player, amount, 0, 0);
    if (w.hp_taken >= 180) {
      w.hp_taken = uint16_t(w.hp_taken - 180);
      ++e->drop_counts[0];
    }
  }
  sound(e, kSoundDrain);
  pad_vibrate_preset(2, 0);
  return w.tick_count;
}

int32_t em11_hold_cb(GameObject* player) {
  GameObject* o = pl_block_of(player)->interact_object.get();
  // An em11 removed without dying lets go of the player.
  if (o == nullptr || !obj_is_valid(o) || o->class_id != 2 || o->kind != kEm11Kind)
    return hold_end(player);
  EnemyObject* e = enemy_of(o);
  Em11Work& w = work(e);
  const uint16_t* row = kHold[player->kind < 2 ? player->kind : 0];
  const uint16_t cling = kClingTime[game_record().difficulty & 3];
  Em11PlayerFields& f = em11_player_fields(player);
  // A change of the analog input in this frame is what counts as struggling.
  const bool pad = pl_block_of(player)->input_analog_changed != 0;
  MotionController* c = act::controller(player);
  switch (player->step) {
    case kHoldStart:
      f.body_flags |= kBodyClinging;
      if (c != nullptr) c->flags |= kControllerHeld;
      sound(e, kSoundCling);
      hold_play(player, e, row[0], 4, 0, kModeHold);
      act::motion_advance(player);
      follow(player, e);
      player->step = kHoldGrip;
      [[fallthrough]];
    case kHoldGrip:
      if (act::motion_frame(player) >= 33) {
        player->step = kHoldLoop;
        w.flags |= kEm11Pose;
        w.tick_count = 0;
        hold_play(player, e, row[1], 8, 0, kModeHold);
        act::motion_advance(player);
      }
      follow(player, e);
      act::motion_advance(player);
      break;
    case kHoldLoop:
      // turn_count, the dart's timer until now, becomes the measure of the struggle. The hold
      // motion starts at frame 34 because a frame below 33 would drop straight back to the loop.
      if (pad) {
        player->step = kHoldShake;
        e->turn_count = 0;
        hold_play(player, e, row[0], 4, 34, kModeHold);
        e->angles.y = player->angles.y;
        follow(player, e);
      }
      if (em11_drain_tick(e, player) > cling) {
        e->parameter = 0;
        player->step = kHoldRelease;
      }
      act::motion_advance(player);
      follow(player, e);
      break;
    case kHoldShake: {
      const uint32_t at = uint32_t(std::max(0, act::motion_frame(player)));
      if (pad) {
        // Each frame of struggle adds 16 and each idle one takes 8. From 0 the ninth struggling
        // frame passes 128 and sends the motion on towards frame 74; from 128 it takes 25 idle
        // frames to pass -64 and send it back. The limits keep either direction from building up
        // without end.
        e->turn_count = int16_t(e->turn_count + 16);
        if (e->turn_count > 128) {
          e->turn_count = 128;
          hold_play(player, e, row[0], 4, at, kModeHold);
        }
      } else {
        e->turn_count = int16_t(e->turn_count - 8);
        if (e->turn_count < -64) {
          e->turn_count = -64;
          hold_play(player, e, row[0], 4, at, kModeHoldBack);
        }
      }
      act::motion_advance(player);
      const int32_t frame = act::motion_frame(player);
      if (frame > 74) {
        player->step = kHoldThrown;
        w.flags &= uint8_t(~(kEm11Swallow | kEm11Pose));
      } else if (frame < 33) {
        player->step = kHoldLoop;
        hold_play(player, e, row[1], 8, 0, kModeHold);
        act::motion_advance(player);
        follow(player, e);
        break;
      }
      // Tested after the throw, so if both come in the same frame the time limit wins.
      if (em11_drain_tick(e, player) > cling) {
        e->parameter = 0;
        player->step = kHoldTimeUp;
      }
      e->angles.y = player->angles.y;
      follow(player, e);
      break;
    }
    case kHoldThrown: {
      // The enemy comes loose at exactly frame 188. Until then it is carried along; afterwards it
      // coasts on its own while the player finishes the motion, which ends the hold.
      if (act::motion_frame(player) == 188) {
        f.body_flags &= ~kBodyClinging;
        e->coll_flags &= ~kCollNoPush;
        e->body_flags &= ~(kBodyNoPush | kBodyClinging);
        e->parameter = 2;
        w.flags &= uint8_t(~(kEm11Swallow | kEm11Pose));
        e->move_vel.x = 0.0f;
        e->move_vel.z = 0.0f;
        seq_restart(e, 0);
      } else if (act::motion_frame(player) < 188) {
        e->angles.y = player->angles.y;
        follow(player, e);
      }
      if (act::motion_advance(player)) return hold_end(player);
      break;
    }
    case kHoldTimeUp:
      player->step = kHoldRelease;
      e->parameter = 0;
      break;
    default:
      // Here parameter marks the first pass: 0 starts the release motion and frees the enemy, and
      // 1 advances that motion until it ends the hold.
      if (e->parameter == 0) {
        e->parameter = 1;
        hold_play(player, e, row[2], 8, 0, kModeHold);
        act::motion_advance(player);
        let_go(e);
      }
      if (e->parameter <= 1) {
        if (act::motion_advance(player)) return hold_end(player);
      } else {
        turn_to_player(e, 20);
      }
      break;
  }
  // Keeps the player's no-hit window open for the whole hold; the paths through hold_end return
  // earlier and leave it at 0.
  f.no_hit_frames = 2;
  return 0;
}
