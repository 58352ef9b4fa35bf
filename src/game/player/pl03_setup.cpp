// Player type 3's set-up and equipment, its press counter, and its end-of-frame and release
// hooks.
#include <algorithm>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/motion_callbacks.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/pl02_setup.h"
#include "game/player/pl03_setup.h"
#include "game/player/pl_body_setup.h"
#include "game/player/pl_hit_meter.h"
#include "game/player/pl_joint_points.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"

namespace {

constexpr const char* kModule = "game\\player\\pl03";
constexpr PlVolumeShape kVolumes[2] = {{0, 22.0f, {0.0f, -13.0f, -1.0f, 1.0f}, 0},
                                       {10, 23.0f, {0.0f, 10.0f, -6.0f, 1.0f}, 0x80000000u}};
constexpr Vec4 kBody = {50.0f, 165.0f, 0.0f, 1.0f};
constexpr float kRefRadius = 85.0f;
constexpr uint8_t kOwnPartKey = 255;
constexpr uint8_t kHitKindBody = 4;
constexpr uint32_t kWeapon = 40;
constexpr uint8_t kCarrierJoint = 10;
constexpr PlBoneMount kHand = {-11.0f, -2.8f, 0.0f, 0, 0, 0};
constexpr uint32_t kAlphaParts = 16, kAlphaPartsEnd = 24;
constexpr uint32_t kPartAlpha = 0x44;
constexpr uint16_t kPressMax = 9999;
constexpr uint32_t kPadAttack = 0x2000, kPadAttackOrSpecial = 0x6000;
constexpr uint8_t kActSpecial = 1, kActHold = 16, kActBurst = 18;
constexpr uint32_t kMeterFlag = 9;
constexpr uint32_t kEventMeterBeat = 0x80;
constexpr uint32_t kMeterSound = 0x34002804;
constexpr uint32_t kSoundJoint = 12;

Pl03State* g_state = nullptr;
uint32_t g_generation = 0;
Pl03State g_fallback{};

// Creates an object owned by the player and hangs its joint 0 on the player's joint 10, offset in
// y and z. If either model is absent the object is still kept, unattached.
GameObject* follower(GameObject* player, uint32_t cls, uint32_t kind, uint32_t pool, float y,
                     float z) {
  GameObject* o = obj_create(ObjectCreateParams{cls, kind, 0, 8, 2, pool, kCreateBuildModel});
  if (o == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  o->owner = player;
  if (Model* m = o->model.get(); m && player->model)
    model_joint_attach(m, 0, player->model.get(), kCarrierJoint, 0.0f, y, z);
  return o;
}

bool own_objects(GameObject* player) {
  PartObject* p = part_create(player, 11, 0, 9, 2, 3, 0);
  if (p == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  p->part_key = kOwnPartKey;
  // The two followers only carry effects, and every user of them skips a missing one: a failed
  // creation is reported and the set-up goes on.
  follower(player, 5, 215, 5, 0.0f, 0.0f);
  follower(player, 6, 181, 2, -29.0f, -43.0f);
  return true;
}

void translucent_parts(Model* m) {
  if (m == nullptr) return;
  // The end is inclusive and also bounded by the model: 25 or more parts change 16 to 24, while a
  // model of 20 parts changes 16 to 19.
  for (uint32_t i = kAlphaParts; i <= kAlphaPartsEnd && i < m->part_count; ++i) {
    model_part_set_alpha_blend(m, i, kPartAlpha, 0);
    model_part(m, i)->flags = 0;
  }
}

// The special accepts either of two pad bits, 0x2000 or 0x4000, towards its count; every other
// action accepts 0x2000 alone.
uint32_t press_mask(uint8_t action) {
  if (action == kActSpecial) return kPadAttackOrSpecial;
  // Outside the hold attack and the burst nothing reads the count before resetting it.
  return kPadAttack;
}

}  // namespace

Pl03State& pl03_state() {
  // The pointer is cached along with the generation it was fetched in, and a new generation forces
  // a new lookup, as the old address may no longer be the record. Fetch the reference again each
  // time rather than storing it.
  if (g_state == nullptr || g_generation != emu::console_static_generation()) {
    g_state = emu::console_static<Pl03State>(1);
    g_generation = emu::console_static_generation();
    if (g_state == nullptr) {
      DbgReportOnce(kModule, __LINE__);
      // Callers get a usable record even when the lookup fails. The fallback then stays in use
      // until the generation changes, so flags and count still carry over between calls.
      g_state = &g_fallback;
    }
  }
  return *g_state;
}

void pl03_init(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (!pl_body_motion_setup(player)) return;
  MotionController* c = player->motion_links.motion.get();
  // Both callbacks get the player's address as their argument and turn it back into a pointer when
  // called. They are set after the motion set-up, which must succeed first, and the slots named
  // here are filled by pl03_motion_callbacks_bind.
  motion_callback_set(c, kMotionCallbackSampleWord, kMotionCallbackGripCapture,
                      emu::to_addr(player));
  motion_callback_set(c, kMotionCallbackBlendWord, kMotionCallbackGripHold, emu::to_addr(player));
  pl_body_collision_setup(player);
  b->foot_phase = 4;
  if (!pl_body_volumes_setup(player, kVolumes)) return;
  pl_actor(player)->action_code = kHitKindBody;
  pl_body_spheres_setup(player, kBody);
  pl_collision_init(player);
  // A failure here leaves the action step, speeds and part blending unset; the two followers
  // cannot cause it, only the key-255 part can.
  if (!own_objects(player)) return;
  pl_action_step_swap(kPl03ActionSlot, pl03_action_step);
  b->action_step_fn = kPl03ActionSlot;
  pl_body_reference_setup(player, kRefRadius);
  pl_joint_points_set(player);
  const float speeds[4] = {0.88f, 0.9f, 0.85f, 0.85f};
  for (int i = 0; i < 4; ++i) b->lock_step_speed[i] = speeds[i];
  b->move_speed = 0.9f;
  translucent_parts(player->model.get());
}

void pl03_equip_setup(GameObject* player, int32_t weapon, int32_t sub) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // Cleared before the weapon test, so it is reset for any weapon asked for, even one that is then
  // not mounted.
  b->act.trail_kind_default = 0;
  if (weapon != int32_t(kWeapon)) return;
  pl02_weapon_mount(player, weapon, sub, kHand);
}

void pl03_grip_flags_set(uint32_t bits) { pl03_state().grip_flags |= bits; }
void pl03_grip_flags_clear(uint32_t bits) { pl03_state().grip_flags &= ~bits; }
int16_t pl03_press_count_get() { return pl03_state().press_count; }

void pl03_press_count(GameObject* player) {
  if (player == nullptr) return;
  Pl03State& s = pl03_state();
  // The reset runs before the count, and even while counting is off. With 5 presses stored, a call
  // that finds both the reset flag and a new press ends at 1, so that press is not lost.
  if (s.grip_flags & kPl03ResetCount) {
    s.grip_flags &= ~kPl03ResetCount;
    s.press_count = 0;
  }
  if (!(s.grip_flags & kPl03Counting)) return;
  const CharacterBlock* b = pl_block_of(player);
  // A call adds at most one, even if both accepted buttons go down together, and the count stops
  // at 9999.
  if ((b->input_pressed & press_mask(b->action)) && s.press_count < int16_t(kPressMax))
    ++s.press_count;
}

void pl03_frame_tail(GameObject* player) {
  // The beat needs the game flag, a non-zero meter and the motion's event bit in the same call;
  // otherwise neither the sound nor the effect is started.
  if (player == nullptr || !game_flag_test(kMeterFlag) || pl03_meter() == 0) return;
  if (!(pl_track_events(player) & kEventMeterBeat)) return;
  pl_joint_sound(player, kMeterSound, kSoundJoint);
  // The carrier's effect takes no argument.
  if (GameObject* carrier = obj_find(6, 181, 0)) fx08_spawn_type3(carrier);
}

// Clears the flags and the count, which also stops counting and drops pending requests, but leaves
// the captured matrix as it is.
void pl03_form_release(GameObject*) {
  Pl03State& s = pl03_state();
  s.grip_flags = 0;
  s.press_count = 0;
  fx08_spawn_type2(obj_find(6, 181, 0));
}
