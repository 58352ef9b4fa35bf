// em1d's hit handling (the grab, the damage floor, the weakened fall, the flinches and
// knock-downs), its damage callback and grab test, and its minions: the summon and the commands.
#include <algorithm>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/special/em1d_act_internal.h"
#include "game/special/em1d_internal.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kWeaponFinisher = 58;
constexpr uint32_t kHitLands = 0x2, kHitNoKill = 0x4, kHitStrong = 0x100, kHitHeavy = 0x1000,
                   kHitHeavyMark = 0x200;
// kAttrStrong covers the top two bits and either one makes a hit strong, while the finisher test
// asks for the top bit alone.
constexpr uint32_t kAttrTop = 0x80000000, kAttrStrong = 0xc0000000;
constexpr uint32_t kEventNoKnockdown = 0x20000;
constexpr uint32_t kSceneNoKnockdown = 0x200;
constexpr uint32_t kPlayerGrabbed = 0x2;  // of the player's hit state
constexpr uint16_t kStunLimit = 640;
// A full turn is 4096, so these are about 70 and exactly 90 degrees to either side.
constexpr int32_t kGrabFacing = 796, kSideFacing = 1024;
// The numbers are places in kReactions, where entry 21 is the death step; moving an entry there
// means changing its number here.
constexpr uint8_t kReactFlinch = 0, kReactFlinchStrong = 1, kReactStagger = 2, kReactWeaken = 20,
                  kReactDeath = 21, kReactFallA = 23, kReactFallB = 24;
constexpr float kPushSpeed = 6.0f;
constexpr uint8_t kPushFrames = 3;
constexpr uint8_t kMinionKind = 0x30;
constexpr uint32_t kMinionsMax = 4;
constexpr Vec4 kSpawnPoint{0, -7, -23, 1};
constexpr uint32_t kSpawnJoint = 11;

// 0 means not registered yet. The first grab registers the player's routine and later grabs reuse
// the record.
uint32_t g_grab_record = 0;

void state_word(EnemyObject* e, uint8_t state, uint8_t sub) { enemy_state_set(e, state, sub); }

// An id of -1 means that the hit brings no sound of its own.
void own_hit_sound(EnemyObject* e) {
  const int32_t id = int32_t(e->last_hit.param20);
  if (id == -1) return;
  const Vec4 at = joint_world_point(e, 0);
  se_request(uint32_t(id), int32_t(emu::to_addr(e)), &at, 0, 0, 0, 0);
}

void hit_sounds(EnemyObject* e) {
  enemy_se_voice(e, 0);
  enemy_se_hit(e);
  own_hit_sound(e);
}

// Clearing the flag makes the half turn happen once. A yaw of 0x200 becomes 0xa00; the mask brings
// negative results back into one turn.
void flip_if_turned(EnemyObject* e, Em1dWork* w) {
  if (!(w->em1d_flags & kEm1dTurned)) return;
  w->em1d_flags &= ~kEm1dTurned;
  obj_set_yaw_matrix(e, (e->angles.y - 0x800) & 0xfff);
}

// The mask keeps the index within four rows, so a difficulty of 5 would read row 1.
const Em1dDifficulty& values() { return kEm1dDifficulty[game_record().difficulty & 3]; }

}  // namespace

uint32_t em1d_grab_record() { return g_grab_record; }

namespace em1d {

// The kind is checked before the cast, because a controller of another kind has no layers to read
// the event from.
uint32_t event(EnemyObject* e) {
  MotionController* c = e->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1 ? motion_get_event(static_cast<MotionControllerLayers*>(c), 0)
                                      : 0;
}

uint32_t prev_event(EnemyObject* e) {
  MotionController* c = e->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1
             ? motion_get_prev_event(static_cast<MotionControllerLayers*>(c), 0)
             : 0;
}

bool within(const EnemyObject* e, int32_t a) { return obj_turn_step(e, e->target_angle, a) == 0; }

}  // namespace em1d

bool em1d_hit_is_strong(GameObject* o) {
  return (hit_flags(o) & kHitStrong) != 0 || (hit_attr(o) & kAttrStrong) != 0;
}

// There are two ways to a knock-down. Stun above 640 counts unless a flag or the previous frame's
// event word forbids it. Otherwise hp at exactly 0 counts, provided the body is not down already
// and the scene allows it.
bool em1d_knockdown_test(EnemyObject* e) {
  const Em1dWork* w = em1d_work(e);
  const uint32_t flags = w != nullptr ? w->em1d_flags : 0;
  if (e->stun > kStunLimit && !(flags & kEm1dNoKnockdown) &&
      !(em1d::prev_event(e) & kEventNoKnockdown))
    return true;
  return e->hp == 0 && !(flags & kEm1dDown) && !(state_word_a() & kSceneNoKnockdown);
}

// Strong hits that meet a knock-down condition do double damage, 40 becoming 80; others pass
// unchanged.
int32_t em1d_damage_callback(GameObject* o, int32_t damage) {
  return em1d_hit_is_strong(o) && em1d_knockdown_test(enemy_of(o)) ? damage * 2 : damage;
}

// Returns the window bit itself rather than 1, so the result is good for a zero test and not for
// comparing with 1. A heavy hit or a player who is already held rules the grab out.
uint32_t em1d_grab_allowed(EnemyObject* e) {
  const Em1dWork* w = em1d_work(e);
  if (w == nullptr || (w->em1d_flags & (kEm1dDown | kEm1dWeakened))) return 0;
  if (e->state == 3) return 0;
  if (GameObject* p = obj_player(); p != nullptr && (pl_block_of(p)->hit_state & kPlayerGrabbed))
    return 0;
  if (hit_flags(e) & kHitHeavy) return 0;
  if (!em1d::within(e, kGrabFacing)) return 0;
  return w->em1d_flags & kEm1dGrabWindow;
}

// Returns 1 when the hit started a reaction or the death, and 0 when the action goes on or the
// grab took the hit. The order matters: grab, damage, weakening, death, then knock-down, with the
// earlier outcome winning.
int32_t em1d_hit_handler(EnemyObject* e) {
  if (e->hits_taken == 0) return 0;
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return 0;
  GameObject* player = obj_player();

  // The grab takes the hit whole: no damage, no reaction of the hit's own.
  if (em1d_grab_allowed(e)) {
    if (g_grab_record == 0) g_grab_record = pl_interact_routine_add(em1d_grab_player_step);
    // If the player cannot be taken, the state stays as it was, but the hit is still used up.
    if (player != nullptr && pl_interact_begin(player, e, g_grab_record, true)) state_word(e, 5, 0);
    return 0;
  }

  const bool finisher = player_weapon_kind(player) == kWeaponFinisher &&
                        ((hit_flags(e) & kHitLands) || (hit_attr(e) & kAttrTop));
  // These marks have to be on the hit before enemy_take_hit works on it.
  if (!finisher) {
    hit_flags(e) |= kHitNoKill;
    if (hit_flags(e) & kHitHeavy) hit_flags(e) |= kHitHeavyMark;
  }
  enemy_take_hit(e, 1);

  // With hp_max 1000 the limit is 420: hp 419 weakens, 420 does not. The kEm1dWeakened flag stops
  // this from starting again.
  const bool big = !(w->em1d_flags & kEm1dWeakened) && e->hp < (e->hp_max / 100) * 42;
  if (big) hit_reaction(e) = kReactWeaken;

  // Death needs hp below zero. At exactly 0 the fight goes on, and em1d_knockdown_test turns that
  // into a knock-down instead.
  if (e->hp < 0) {
    enemy_death_start(e);
    enemy_se_voice(e, 0);
    enemy_se_hit(e);
    own_hit_sound(e);
    state_word(e, 3, kReactDeath);
    flip_if_turned(e, w);
    return 1;
  }

  bool reaction = big;
  // A weakening hit skips this block, so it leaves both the stun and the flinch count as they are.
  if (!big && em1d_knockdown_test(e)) {
    reaction = true;
    ++w->flinch_count;
    // The stun has to build up past the limit again before it can cause another reaction.
    e->stun = 0;
    const bool strong = em1d_hit_is_strong(e);
    if (w->em1d_flags & kEm1dDown) {
      hit_reaction(e) = strong ? kReactFallB : kReactFallA;
    } else {
      // The count was raised already: with a limit of 3, the first two reactions are flinches and
      // the third is a stagger that resets it. Falls while down count too, and hp 0 staggers at
      // once.
      if (w->flinch_count < values().flinch_limit && e->hp != 0) {
        hit_reaction(e) = strong ? kReactFlinchStrong : kReactFlinch;
      } else {
        w->flinch_count = 0;
        hit_reaction(e) = kReactStagger;
      }
      uint8_t& side = e->last_hit.direction_class;
      // Classes 0 and 1 are kept. Any other is replaced by the attacker's place: 0 within a
      // quarter turn of the facing, 1 beyond it.
      if (side > 1)
        side = obj_turn_step_to_point(e, e->last_hit.attacker_position.x,
                                      e->last_hit.attacker_position.z, kSideFacing) != 0
                   ? 1
                   : 0;
    }
  }

  if (!reaction) {
    enemy_se_hit(e);
    own_hit_sound(e);
    obj_push_start(e, kPushSpeed, kPushFrames, 0);
    return 0;
  }
  state_word(e, 3, hit_reaction(e));
  hit_sounds(e);
  obj_push_start(e, kPushSpeed, kPushFrames, 0);
  flip_if_turned(e, w);
  return 1;
}

// Fills the free places as far as the reserve allows and returns the number of minions now
// counted. With 1 minion and a reserve of 2, three places are free but two are filled.
uint32_t em1d_minions_spawn(EnemyObject* e) {
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return 0;
  int32_t n = int32_t(kMinionsMax) - int32_t(w->minion_count);
  if (n <= 0) return w->minion_count;
  n = std::min<int32_t>(n, w->minion_reserve);
  w->minion_reserve = uint8_t(w->minion_reserve - n);

  // Slots are read back from the living minions, so a slot left by a lost one can be given out
  // again.
  bool used[kMinionsMax] = {};
  for (GameObject* o = obj_first(2); o != nullptr; o = obj_next())
    if (o->kind == kMinionKind) {
      const uint8_t slot = enemy_of(o)->kind_bits;
      if (slot < kMinionsMax) used[slot] = true;
    }

  // The body's position serves when there is no model or it has too few joints for joint 11.
  Vec4 at = e->position;
  if (const Model* m = e->model.get(); m != nullptr && kSpawnJoint < m->joint_count)
    Vu0ApplyMatrix(at, *model_world_matrix(m, kSpawnJoint), kSpawnPoint);
  at.w = 1.0f;

  EnemyKindCodes codes{};
  enemy_kind_routine(kMinionKind, &codes);
  for (int32_t i = 0; i < n; ++i) {
    GameObject* o = obj_create(ObjectCreateParams{2, kMinionKind, 0, 1, 0, 0, kCreateBuildModel});
    if (o == nullptr) continue;
    EnemyObject* m = enemy_of(o);
    m->owner = e;
    m->first_call = codes.init;
    m->per_frame = codes.main;
    m->post_hook = codes.extra;
    m->spawn_mode = 0;
    // Takes the lowest free slot and marks it at once, so that the next minion in this loop gets
    // another.
    uint8_t slot = 0;
    for (uint8_t s = 0; s < kMinionsMax; ++s)
      if (!used[s]) {
        slot = s;
        used[s] = true;
        break;
      }
    m->kind_bits = slot;
    // Setting both positions keeps the first frame from seeing a jump from somewhere else.
    m->position = m->prev_position = at;
    m->angles.x = 0;
    m->angles.y = e->angles.y;
    m->angles.z = 0;
    ++w->minion_count;
  }
  return w->minion_count;
}

// Clearing command_taken makes a repeated code count as a new command.
void em1d_command(EnemyObject* e, uint16_t frames, uint8_t code) {
  if (Em1dWork* w = em1d_work(e)) {
    w->command_timer = frames;
    w->command_code = code;
    w->command_taken = 0;
  }
}

// Closes the command through command_taken alone; the timer and the code keep their last values.
void em1d_command_end(EnemyObject* e) {
  if (Em1dWork* w = em1d_work(e)) w->command_taken = kEm1dNoCommand;
}
