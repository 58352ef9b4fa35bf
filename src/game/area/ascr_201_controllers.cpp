// Room 0x201's event controllers that drive effects, the beam column's light, the actors' gun
// flashes and the player's weapons.
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx31.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/part/wp13_wp14.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/stage/scene.h"

namespace {

// Drives room 0x201's timed effects, the light of the beam column, muzzle flashes on actors' gun
// parts, and weapon changes. Most controllers are small state machines: ControllerState's step
// records how far they have come and the event frame decides when to go on. For the family-31
// flashes the state is handed to the fx31 calls, which own the steps between spawn and end, so the
// step numbers here must stay in line with the bases passed to them. Presets fill an effect's
// parameters after it has been created and placed.
constexpr uint32_t kEventEffects = 2;
constexpr uint8_t kEventSkipped = 3;
bool skipped() { return progress().script_status == kEventSkipped; }
uint16_t event_frame() { return progress().event_frame; }

GameObject* slot_actor(uint32_t slot) { return ascr_event_slot(slot); }

// The events' presets: a, b and c of the rising column, d-f the column light's own.
void preset_a(EffectInstance* e) { ascr_pillar_preset(e, 200); }
void preset_b(EffectInstance* e) { ascr_shaft_preset(e, 164, 500); }
void preset_c(EffectInstance* e) { ascr_flash_preset(e, 2, 16); }
void preset_d(EffectInstance* e) {
  // Each pair is an offset and the value stored there: {6, 119} puts 119 at offset 6.
  constexpr uint16_t kHalves[][2] = {{0, 10},  {2, 10},   {4, 20},  {6, 119}, {8, 37},  {10, 84},
                                     {12, 40}, {14, 250}, {16, 20}, {28, 12}, {30, 240}};
  for (const auto& h : kHalves) ascr_param_put<uint16_t>(e, h[0], h[1]);
}
// The explicit types fix the width of each write. A plain 30 is an int, too wide for fields two
// apart such as offsets 0 and 2. The float write takes its type from the literal, so the f suffix
// matters.
void preset_e(EffectInstance* e) {
  ascr_param_put<uint16_t>(e, 0, 30);
  ascr_param_put<uint16_t>(e, 2, 330);
  ascr_param_put<uint16_t>(e, 4, 20);
  ascr_param_put(e, 16, 240.0f);
  ascr_param_put<uint8_t>(e, 24, 0);
}
void preset_f(EffectInstance* e) {
  ascr_param_put<uint16_t>(e, 0, 40);
  ascr_param_put<uint16_t>(e, 2, 290);
  ascr_param_put<uint16_t>(e, 4, 10);
  ascr_param_put(e, 16, 216.0f);
  // The same number as kLiftB, the height b_flare adds to the column's foot.
  ascr_param_put(e, 20, 106.92f);
  ascr_param_put<uint16_t>(e, 30, 50);
  ascr_param_put<uint8_t>(e, 24, 1);
}

// ---- E201A's effects around event actor 7.

constexpr Vec4 kPointA{6780.28f, 463.52f, 14893.6f, 1};
constexpr float kSceneHeightA = 463.52f;
constexpr uint32_t kActorSlotA = 7;
constexpr uint32_t kConditionA = 0x1;
constexpr AscrRingValues kRingsA = {-50, 160.0f, 112, 0, 1};

// Returns null when no effect could be created, so callers test the result before applying a
// preset.
EffectInstance* made_at(uint32_t id, const Vec4& at) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (e) e->position = at;
  return e;
}

// ---- E201B's effects at the column's foot.

constexpr Vec4 kPointB{8359.98f, 441.8f, 15123.8f, 1};
constexpr float kLiftB = 106.92f;
constexpr AscrRingValues kRingsB = {-20, 226.0f, 282, 668, 0};

void b_at(EffectInstance* e) { e->position = kPointB; }
// The unused second argument is there to fit the callback type of AreaEffectAction; of these
// callbacks, b_ring alone uses it, as the ring's index.
void b_d(EffectInstance* e, uint32_t) {
  b_at(e);
  preset_d(e);
}
void b_e(EffectInstance* e, uint32_t) {
  b_at(e);
  preset_e(e);
}
void b_f(EffectInstance* e, uint32_t) {
  b_at(e);
  preset_f(e);
}
void b_ring(EffectInstance* e, uint32_t n) {
  b_at(e);
  ascr_ring_preset(e, n, kRingsB);
}
void b_flare(EffectInstance* e, uint32_t) {
  // Raised above the foot: 441.8 + 106.92 = 548.72.
  e->position = Vec4{kPointB.x, kPointB.y + kLiftB, kPointB.z, 1};
  ascr_param_put<uint16_t>(e, 8, 10);
  ascr_param_put<uint16_t>(e, 10, 64);
  ascr_param_put<uint8_t>(e, 14, 0);
}
// Some entries line up with E201B_EFFECT_LIGHT_CONTROL: 2992 is where the light starts to rise,
// and 3392 is the middle of its last pulse. Move them together.
constexpr AreaEffectAction kEffectsB[] = {
    {2782, 0, 0x001f0030, 1, b_d},     {2992, 0, 0x011f0030, 1, b_e},
    {3062, 0, 0x021f0000, 1, b_f},     {3102, 0, 0x041f0030, uint8_t(kFamily31PathCount), b_ring},
    {3392, 0, 0x081f0002, 1, b_flare},
};

// ---- The gun flashes: bursts of a family-31 flash on the actor's gun part.

struct Burst {
  uint16_t start;
  uint8_t kind;
  uint16_t last;  // the burst stops after this frame
};
// What differs between the gun controllers: the event slot, the kind of part to find on that
// actor, the flags for the flash, and the burst table with its length.
struct GunControl {
  uint32_t slot;
  uint32_t part_kind;
  uint32_t flags;
  const Burst* bursts;
  uint32_t count;
};
constexpr float kGunHeight = 441.8f;
constexpr uint32_t kGunPart = 32, kBrenGunPart = 20;

constexpr Burst kBren[] = {{60, 10, 401}};
constexpr Burst kAnsgardo[] = {{676, 255, 713},  {810, 12, 896},   {898, 14, 937},  {960, 14, 1010},
                               {1012, 11, 1023}, {1119, 12, 1153}, {1209, 14, 1223}};
constexpr Burst kSoldierA[] = {{810, 12, 896},   {1012, 11, 1181}, {1261, 11, 1289},
                               {1567, 12, 1616}, {1889, 5, 1899},  {1945, 13, 1969}};
constexpr Burst kSoldierB[] = {{810, 12, 896}, {1261, 11, 1289}, {1560, 12, 1599}};
constexpr Burst kSoldierCD[] = {{810, 12, 896}};

// Burst i takes steps 3i (waiting for its start), 3i + 1 and 3i + 2 (the flash's own steps).
void gun_control(ControllerState* state, const GunControl& g) {
  // Actor and part are looked up on each call; while either is missing the step is left alone, so
  // the burst waits.
  GameObject* actor = slot_actor(g.slot);
  GameObject* part = actor ? part_find(actor, g.part_kind, 0) : nullptr;
  if (!part) return;
  // The quotient picks the burst and the remainder its phase: step 4 is burst 1 with its flash
  // already running. Past the last burst the controller does nothing.
  const uint32_t i = state->step / 3u;
  if (i >= g.count) return;
  const Burst& b = g.bursts[i];
  const uint16_t frame = event_frame();
  if (state->step % 3 == 0) {
    // The step is not written here; moving on from 3i is left to the spawn, which receives the
    // state.
    if (frame >= b.start) fx31_spawn_scene(state, part, g.flags, b.kind, kGunHeight);
    return;
  }
  // The base passed is the burst's first flash step, 4 for burst 1. The end condition turns true
  // on the frame after last: the burst {810, 12, 896} gets it from 897.
  fx31_scene_step(state, part, uint8_t(3 * i + 1), frame > b.last);
}

constexpr uint8_t kPlayerClass = 0, kPlayerKind = 1, kPartClass = 4, kMachineGun = 20;

// Tries again on each call until both the player and the gun are found, then attaches the gun,
// makes the player its owner and switches the controller off. The row is passed on to
// wp14_attach_joint: 1 for E201A, 0 for E201D.
void machine_gun_set(ControllerState* state, uint32_t row) {
  ProgressRecord& p = progress();
  GameObject* player = ascr_event_actor_find(&p, kPlayerClass, kPlayerKind);
  GameObject* gun = ascr_event_actor_find(&p, kPartClass, kMachineGun);
  if (!player || !gun) return;
  wp14_attach_joint(player, gun, row);
  gun->owner = player;
  state->active = 0;
}

constexpr int32_t kPrefetchA[] = {160, 364, 365, 366, 161, -1};
constexpr int32_t kWhip = 23, kOwnLevel = 16;

// The beam column's light: items 8 and 11 share one alpha.
void column_alpha(uint32_t alpha) {
  SceneEffectItem* items = ascr_201_items();
  if (!items) return;
  for (uint32_t i : {8u, 11u})
    items[i].colour = (items[i].colour & 0x00ffffffu) | (alpha & 0xff) << 24;
}

}  // namespace

// Steps 1-3 and 4-6 are two flashes on actor 7, and steps 7-9 build the column at a fixed point.
// At most one step's work is done per call, so a late controller needs several calls to catch up.
void E201A_EFFECT_CONTROL(ControllerState* state) {
  const uint16_t frame = event_frame();
  GameObject* actor = slot_actor(kActorSlotA);
  if (state->step == 0) state->step = 1;
  switch (state->step) {
    case 1:
      if (frame < 1820) return;
      if (actor)
        fx31_spawn_scene(state, actor, 0, 9, kSceneHeightA);
      else
        state->step = 4;
      return;
    case 2:
    case 3:
      if (actor)
        fx31_scene_step(state, actor, 2, frame > 1859);
      else
        state->step = 4;
      return;
    case 4:
      if (frame < 1990) return;
      if (actor)
        fx31_spawn_scene(state, actor, 0, 255, kSceneHeightA);
      else
        state->step = 7;
      return;
    case 5:
    case 6:
      if (actor)
        fx31_scene_step(state, actor, 5, frame > 2039);
      else
        state->step = 7;
      return;
    case 7:
      if (frame < 2100) return;
      if (EffectInstance* e = made_at(0x0e1f0000, kPointA)) preset_c(e);
      // Sets one bit in the manager's shared conditions from here until step 9 clears it. Both
      // writes leave the other bits alone.
      g_EffectManager.conditions |= kConditionA;
      state->step = 8;
      return;
    case 8:
      if (frame <= 2129) return;
      if (EffectInstance* e = made_at(0x0b1f0002, kPointA)) preset_a(e);
      if (EffectInstance* e = made_at(0x151f0030, kPointA)) preset_b(e);
      state->step = 9;
      return;
    case 9:
      if (frame <= 2159) return;
      for (uint32_t n = 0; n < kFamily31PathCount; ++n) {
        // One ring per path, told apart by n in the preset. A failed creation ends the loop, but
        // the condition is still cleared and the step still advances.
        EffectInstance* e = made_at(0x041f0030, Vec4{kPointA.x, kSceneHeightA, kPointA.z, 1});
        if (!e) break;
        ascr_ring_preset(e, n, kRingsA);
      }
      g_EffectManager.conditions &= ~kConditionA;
      state->step = 10;
      return;
    default:
      return;
  }
}

void E201B_EFFECT_CONTROL(ControllerState* state) { ascr_effect_control(state, kEffectsB); }

// Fades the column in, flickers, fades out, then pulses once. Separate ifs rather than a switch
// let a finished wait run into the next phase in the same call, so no frame is left without its
// alpha.
void E201B_EFFECT_LIGHT_CONTROL(ControllerState* state) {
  // A skipped event darkens the column on each call, whatever phase it had reached.
  if (skipped()) {
    column_alpha(0);
    return;
  }
  const int32_t frame = event_frame();
  if (state->step == 0) state->step = 1;
  if (state->step == 1) {
    if (frame < 2992) return;
    state->step = 2;
  }
  if (state->step == 2) {
    if (frame < 3007) {
      // Rises over 15 frames with integer division: frame 2999 gives 127 * 7 / 15 = 59, and 3006
      // gives 118.
      column_alpha(uint32_t(127 * (frame - 2992) / 15));
      return;
    }
    // The full light shows on this frame; the flicker starts on the next.
    column_alpha(127);
    state->step = 3;
    return;
  }
  if (state->step == 3) {
    if (frame < 3362) {
      // Three random bits give an alpha from 120 to 127, which never exceeds the full light of the
      // fade.
      column_alpha(120 + ((frand_step(g_System.fast_random[1]) >> 8) & 7));
      return;
    }
    state->step = 4;
  }
  if (state->step == 4) {
    if (frame < 3372) {
      // Falls over 10 frames: 3367 gives 127 - 63 = 64, and 3371 gives 13, before the explicit
      // zero below.
      column_alpha(uint32_t(127 - (frame - 3362) * 127 / 10));
      return;
    }
    column_alpha(0);
    state->step = 5;
    return;
  }
  if (state->step == 5) {
    if (frame < 3382) return;
    state->step = 6;
  }
  if (state->step == 6) {
    if (frame < 3402) {
      // The angle runs from 0 at frame 3382 through 1024 at 3392 to 1945 at 3401. It stays under
      // 2048, half of the range the mask wraps at, so the light rises and falls once without going
      // negative.
      column_alpha(uint32_t(int32_t(127.0f * calc_sin(((frame - 3382) * 2048 / 20) & 0xfff))));
      return;
    }
    column_alpha(0);
    state->step = 7;
  }
}

void E201B_BREN_GUN_CONTROL(ControllerState* s) {
  gun_control(s, {1, kBrenGunPart, 0, kBren, uint32_t(std::size(kBren))});
}
void E201D_ANSGARDO_GUN_CONTROL(ControllerState* s) {
  gun_control(s, {2, kGunPart, 1, kAnsgardo, uint32_t(std::size(kAnsgardo))});
}
void E201D_SOLDIER_A_GUN_CONTROL(ControllerState* s) {
  gun_control(s, {3, kGunPart, 1, kSoldierA, uint32_t(std::size(kSoldierA))});
}
void E201D_SOLDIER_B_GUN_CONTROL(ControllerState* s) {
  gun_control(s, {4, kGunPart, 1, kSoldierB, uint32_t(std::size(kSoldierB))});
}
void E201D_SOLDIER_C_GUN_CONTROL(ControllerState* s) {
  gun_control(s, {5, kGunPart, 1, kSoldierCD, uint32_t(std::size(kSoldierCD))});
}
// Shares soldier C's burst table but has its own slot and state, so the two advance independently.
void E201D_SOLDIER_D_GUN_CONTROL(ControllerState* s) {
  gun_control(s, {6, kGunPart, 1, kSoldierCD, uint32_t(std::size(kSoldierCD))});
}

void E201A_BREN_MACHINGUN_SET(ControllerState* state) { machine_gun_set(state, 1); }
void E201D_BREN_MACHINGUN_SET(ControllerState* state) { machine_gun_set(state, 0); }

void E201D_BREN_WHIP_CHANGE(ControllerState* state) {
  // The step serves as a once-only latch, so repeated calls do not request the weapon again; the
  // controller is not switched off here.
  if (state->step != 0) return;
  state->step = 1;
  CharacterObject& player = game_player();
  pl_weapon_change_request(&player, kWhip, kOwnLevel);
  // Written directly as well as requested, so the player's block already holds the new kind when
  // this call ends.
  pl_block_of(&player)->weapon_kind = uint8_t(kWhip);
  ascr_player_passive();
}

void E201D_SUB_EFFECT_CONTROL(ControllerState* state) {
  if (!skipped()) state->step = 1;
}

void E201A_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kPrefetchA);
}
