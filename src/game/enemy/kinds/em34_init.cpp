// em34's set-up with its hit-effect block, its main (pinned to its home), its hit step that
// shrugs off hits until 600 points are lost, and its two thinks with their rest count.
#include <cstddef>
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em34.h"
#include "game/enemy/kinds/em34_data.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/wpf7_wpf8.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// Sets em34 up and runs its frame: take hits, think if free, run the state, then go back to the
// home position. The thinks only choose a state, a sub-state and a rest count; the handlers in
// kStates carry the choice out in the same frame. A hit can replace the state with a reaction and
// skips that frame's think. The home, the damage total and the volley's place live in the kind
// work, which init must fill before anything holds the enemy to its home.
constexpr uint16_t kObjFlags = 0x6;
constexpr uint32_t kCollNoFloorNoPush = 3;
constexpr uint32_t kBodyFlags = 0x6c4;
constexpr uint16_t kAreaAltThink = 0x917, kAreaLedges = 0x904, kAreaLobs = 0x923;
constexpr KindVolume kVolume{1, {0.0f, 0.0f, 0.0f, 1.0f}, 150.0f, 0x80000000};
constexpr uint32_t kFlagFinishing = 0x2;
constexpr uint16_t kFlinchAfter = 600;
constexpr uint32_t kVoiceJoint = 6;
constexpr float kWake = 1000.0f;
constexpr uint8_t kStand = 0, kAttack = 2;

// The class-2 row of kind 0x34 gives its extra work this size.
static_assert(sizeof(Em34KindWork) <= 32);

// Both caches are shared by every em34, so the data is copied once and not per enemy.
KindFxCache g_fx;
KindFxCache g_offsets;
Em34KindWork g_none{};

void hit_fx_setup(EnemyObject* e) {
  kind_hit_fx_set(e, Em34HitFx, g_fx);
  // A new generation means the earlier static block no longer counts, so the offsets are copied
  // again. If the allocation fails the block stays 0, and the next set-up tries once more.
  if (g_offsets.block == 0 || g_offsets.generation != emu::console_static_generation()) {
    void* at = emu::console_static_bytes(sizeof Em34FxOffsets, 16);
    if (at != nullptr) std::memcpy(at, Em34FxOffsets, sizeof Em34FxOffsets);
    g_offsets.block = at != nullptr ? emu::to_addr(at) : 0;
    g_offsets.generation = emu::console_static_generation();
  }
  e->effect_data[2] = emu::cptr<uint8_t>(g_offsets.block);
  e->hit_effect = {};
}

uint32_t mt() { return rand_int32(); }
bool in_area(uint16_t a) { return area_current_code() == a; }

// a = (angle_to_target - yaw), both 12-bit.
int32_t facing_offset(const EnemyObject* e) {
  return ((e->target_angle & 0xfff) - (e->angles.y & 0xfff)) & 0xfff;
}

void retarget(EnemyObject* e) {
  // Both tested bits are clear one time in four, so three thinks in four re-target.
  if ((mt() & 0x24) == 0) return;
  target_update(e);
  kind_target_point_on_target(e);
}

void attack(EnemyObject* e, uint8_t sub) { enemy_state_set(e, kAttack, sub, 0); }

// A think's start: the chance to re-target, the stand, and the distance its bands read.
float think_begin(EnemyObject* e) {
  // Must come before the return, so that the bands read the distance to the newly picked target.
  retarget(e);
  // Standing is the default: if no band picks an attack, the state stays kStand and chose_attack
  // sees that.
  enemy_state_set(e, kStand);
  return e->target_distance;
}

// After a think's choice: true when it attacks; one that ends standing spends a rest.
bool chose_attack(EnemyObject* e) {
  if (e->state == kAttack) return true;
  // think_word counts thinks, not frames. A value of 2 means two thinks that end standing before
  // an attack can be picked again.
  if (e->think_word != 0) --e->think_word;
  return false;
}

void think_mode0(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->think_sub == 0)
    em34_think_start(o);
  else
    em34_think_wait(o);
}
void think_main(GameObject* o) {
  if (enemy_of(o)->think_sub == 0)
    em34_think(o);
  else
    em34_think_alt(o);
}
// Indexed by think_mode: mode 0 is asleep, and modes 1 to 3 share one think whose variant
// think_sub selects.
constexpr EnemyStep kThink[] = {think_mode0, think_main, think_main, think_main};

constexpr ActMotionMove kStandRecord{0, 0, 0x100, 1};
void stand(GameObject* o) {
  if (o->sub_state == 0) enemy_act_motion_move(o, &kStandRecord, 0);
}
void state_attack(GameObject* o) {
  if (o->hit_stop != 0) return;
  if (o->sub_state == kEm34Burst)
    em34_burst(o);
  else
    em34_volley(o);
}
// Indexed by state, so the order is fixed: entry 2 must match kAttack, and entry 3 is the
// reaction. The others just stand.
constexpr EnemyStep kStates[] = {stand, stand, state_attack, em34_state_react, stand,
                                 stand, stand, stand,        stand};

// kind_bits, set by init for one area, becomes think_sub here and so decides between em34_think
// and em34_think_alt.
void wake(EnemyObject* e) { enemy_think_set(e, 1, e->kind_bits != 0 ? 1 : 0); }

}  // namespace

// The creatures it summons mark it through this byte.
static_assert(offsetof(Em34KindWork, creature_near) == kBurrowerSummonerByte);

Em34KindWork& em34_kw(GameObject* o) {
  if (o != nullptr && o->extra_work.get() != nullptr)
    return *reinterpret_cast<Em34KindWork*>(o->extra_work.get());
  DbgReportOnce("em34 without kind work", o != nullptr ? o->kind : 0);
  // The fallback is shared, so it is cleared on each use to keep one caller's writes from reaching
  // the next.
  g_none = Em34KindWork{};
  return g_none;
}

void em34_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjFlags;
  e->coll_flags = kCollNoFloorNoPush;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em34_draw_cb);
  kind_bind_motion(e, KindMotionBinding{0xffe0f, 3, 0, 0, 0});
  if (MotionController* c = act::controller(e)) c->flags |= 0x72;
  kind_volumes_setup(e, &kVolume, 1);
  e->target_level = act::kTargetStanding;
  Vec4 size{400.0f, 200.0f, 200.0f, 1.0f};
  const Vec4 centre{0.0f, 0.0f, -220.0f, 1.0f};
  const Model* m = e->model.get();
  // With no model or no joints the sphere gets a null matrix instead of joint 0's.
  collision_sphere_add(e, &size, m != nullptr && m->joint_count > 0 ? model_world_matrix(m, 0)
                                                                     : nullptr,
                       &centre);
  enemy_shapes_set(e->kind, size.x, size.y, size.x, size.y);
  e->body_flags |= kBodyFlags;
  Em34KindWork& w = em34_kw(e);
  w = Em34KindWork{};
  // Taken after the clear, which would otherwise wipe it. Whatever position the enemy has at this
  // point is where it stays.
  w.home = e->position;
  e->turn_count = 0;
  e->busy = 0;
  enemy_state_set(e, 0);
  enemy_think_set(e, 0);
  target_update(e);
  if (in_area(kAreaAltThink)) e->kind_bits = 1;
  hit_fx_setup(e);
  e->strike_window_cb = enemy_window_cb_register(em34_strike_window);
  // The shared frame applies root motion and pushes after the main: the frame's last word puts
  // the enemy back at its home too, so that it never leaves it.
  e->extra_cb = obj_code_register(em34_home_hold);
}

// The hit step goes first, and a hit skips the think, because a think begins by setting the stand
// state and would overwrite the reaction. The state runs even on a hit frame, so a flinch starts
// at once.
void em34_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em34_hit_step(e) == 0 && e->busy == 0) kind_call(kThink, e->think_mode, e);
  kind_call(kStates, e->state, e);
  em34_home_hold(e);
}

void em34_home_hold(GameObject* o) { o->position = em34_kw(o).home; }

void em34_draw_cb(GameObject* o) { kind_volumes_refresh(o); }

uint8_t em34_strike_window(GameObject* o) { return enemy_strike_window_test(o); }

// Applies the frame's hit and adds the hp lost to damage_accum. It returns 1 even for a hit that
// causes no flinch, so such a hit still costs the enemy that frame's think.
int32_t em34_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  const int32_t before = e->hp;
  if (hit_flags(e) & kFlagFinishing) {
    enemy_take_hit(e, 0);
    // A finishing hit costs a third of the maximum and 10 more: 1010 extra for an hp_max of 3000.
    // The loss counts towards the flinch total too.
    e->hp -= e->hp_max / 3 + 10;
    enemy_state_set(e, act::kStateReaction, 0);
  } else {
    enemy_take_hit(e, 1);
  }
  enemy_se_hit(e);
  Em34KindWork& w = em34_kw(e);
  w.damage_accum = uint16_t(w.damage_accum + (before - e->hp));
  // Death needs hp below 0; an enemy left with exactly 0 fights on.
  if (e->hp < 0) {
    e->target_level = 0;
    enemy_state_set(e, act::kStateReaction, hit_reaction(e));
  } else if (w.damage_accum > kFlinchAfter) {
    // Losses of 250, 250 and 150 reach 650 and flinch on the third hit. The total restarts at 0,
    // so the 50 above the limit is dropped, and a total of exactly 600 does not flinch.
    w.damage_accum = 0;
    // Flinching outside an attack cancels the rest, so the next think may attack straight away.
    if (e->state != kAttack) e->think_word = 0;
    enemy_state_set(e, act::kStateReaction, hit_reaction(e));
    enemy_se_voice(e, kVoiceJoint);
  }
  // An id of -1 means no sound. Otherwise it plays at the start of the attack volume, or at the
  // attacker when there is no volume.
  if (const int32_t id = int32_t(e->last_hit.param20); id != -1) {
    const HitVolume* v = e->last_hit.attack_volume.get();
    const Vec4 at = v != nullptr ? v->world_start : e->last_hit.attacker_position;
    se_request(uint32_t(id), 0, &at, 0, 0, 0, 0);
  }
  return 1;
}

void em34_think_start(GameObject* o) { wake(enemy_of(o)); }

void em34_think_wait(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->target_distance < kWake) wake(e);
}

// Picks an attack by distance once the rest is spent, then sets the next rest by what was picked.
// From 900 on it picks nothing and stands.
void em34_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const float d = think_begin(e);
  if (e->think_word == 0) {
    if (d < 500.0f) {
      // One in four picks sub-state 1, the rest 2.
      attack(e, (mt() & 3) == 0 ? 1 : 2);
    } else if (d < 650.0f) {
      if (mt() & 1) {
        attack(e, kEm34Burst);
      } else {
        const int32_t a = facing_offset(e);
        // Within 341 either way, about 30 degrees, counts as ahead and picks 5; offsets up to 2048
        // pick 3 and the other side picks 4.
        attack(e, a <= 341 || a >= 3755 ? 5 : a <= 2048 ? 3 : 4);
      }
    } else if (d < 750.0f) {
      attack(e, (mt() & 1) ? kEm34Burst : 0);
    } else if (d < 900.0f) {
      attack(e, kEm34Burst);
    }
  }
  if (!chose_attack(e)) return;
  switch (e->sub_state) {
    case 0:
    case 3:
    case 4:
    case 5:
      // Only the attack is swapped: the rest of 1 or 2 still follows the volley first chosen, not
      // the burst's 0 or 1.
      if (in_area(kAreaLobs)) e->sub_state = kEm34Burst;
      e->think_word = uint8_t((mt() & 1) + 1);
      return;
    case 1:
      if (in_area(kAreaLedges) || in_area(kAreaLobs)) e->sub_state = 2;
      [[fallthrough]];
    case 2:
      e->think_word = 1;
      // The rest becomes 2 in one case out of eight: a one-in-four test, then a coin toss.
      if ((mt() & 9) == 0) e->think_word = uint8_t(e->think_word + (mt() & 1));
      return;
    case kEm34Burst:
      e->think_word = uint8_t(mt() & 1);
      return;
    default:
      return;
  }
}

// Works as em34_think does, with other volleys and band limits: 500, 700 and 900. The area swaps
// are not made here.
void em34_think_alt(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const float d = think_begin(e);
  if (e->think_word == 0) {
    if (d < 500.0f) {
      attack(e, (mt() & 1) ? 6 : 9);
    } else if (d < 700.0f) {
      if (mt() & 1) {
        attack(e, kEm34Burst);
      } else {
        const int32_t a = facing_offset(e);
        if (a <= 341 || a >= 3755)
          attack(e, 5);
        else if (a <= 2048)
          attack(e, 3);
        else
          attack(e, (mt() & 1) ? 7 : 8);
      }
    } else if (d < 900.0f) {
      attack(e, (mt() & 1) ? kEm34Burst : 0);
    }
  }
  if (!chose_attack(e)) return;
  switch (e->sub_state) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 7:
      e->think_word = uint8_t((mt() & 1) + 1);
      return;
    case 1:
    case 6:
    case 9:
      e->think_word = 1;
      // Two coin tosses must both succeed, so the rest is 2 one time in four.
      if (mt() & 1) e->think_word = uint8_t(e->think_word + (mt() & 1));
      return;
    case kEm34Burst:
      e->think_word = uint8_t(mt() & 1);
      return;
    default:
      // Of the sub-states picked above, 8 alone ends up here, and ten standing thinks follow it.
      e->think_word = 10;
      return;
  }
}
