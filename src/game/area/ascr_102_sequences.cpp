// Area 0x102's fixed effect sequences: E102B's six effects around its event point (among them
// the lightning around the player), E102D's four effects on the player and E102E's effect sets
// on the actors with its music cue. A skip stops all three at once.
#include <cstring>
#include <initializer_list>

#include "game/area/ascr_102_fx.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx14.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {

using namespace a102;

// kActorCategory is kEndedCategory with the 2 of kCategory added, so the effects made with it
// share the bit 0x10000000 that E102E's last step hands to effect_end_category. The auras of
// player_set use plain kCategory and do not carry that bit.
constexpr uint32_t kCategory = 2, kEventPlayerCategory = 0x102, kActorCategory = 0x10000002;
constexpr uint32_t kEndedCategory = 0x10000000;
constexpr Vec4 kEventPoint = point(1465, 1505, 1821);
constexpr Vec4 kPlayerPoint = point(1428, 1510, 1375);

// Little-endian writes into the 32 parameter bytes.
void u8_at(EffectInstance* e, uint32_t at, uint8_t v) { e->parameters[at] = v; }
// There is no bounds check here or in the other writers: offset plus size must stay within the 32
// bytes. The highest write in these tables is a 16-bit value at 30, which ends exactly at 32.
// memcpy lets the offset be unaligned.
void u16_at(EffectInstance* e, uint32_t at, uint16_t v) { std::memcpy(e->parameters + at, &v, 2); }
void u32_at(EffectInstance* e, uint32_t at, uint32_t v) { std::memcpy(e->parameters + at, &v, 4); }
void f32_at(EffectInstance* e, uint32_t at, float v) { std::memcpy(e->parameters + at, &v, 4); }
// Packs the values without gaps from `at`. Nine values at 0 fill bytes 0 to 17, so the steps that
// also need bytes 28 and 30 write those separately.
void u16s_at(EffectInstance* e, uint32_t at, std::initializer_list<uint16_t> values) {
  for (uint16_t v : values) {
    u16_at(e, at, v);
    at += 2;
  }
}

// Returns null when the effect cannot be created, so callers test the result before writing
// parameters. A null `at` leaves the position as effect_create set it.
EffectInstance* make(uint32_t id, uint32_t category, const Vec4* at) {
  EffectInstance* e = effect_create(id, category);
  if (e && at) e->position = *at;
  return e;
}

GameObject* player() { return &game_player(); }

// ---- E102B_EFFECT_CONTROL

constexpr Step kE102b[] = {
    {3255, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = make(0x001f0030, kCategory, &kEventPoint)) {
         u16s_at(e, 0, {34, 6, 64, 181, 120, 357, 16, 32, 32});
         u16_at(e, 28, 15);
         u16_at(e, 30, 270);
       }
     }},
    {3750, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = make(0x01ff0030, kCategory, nullptr)) {
         // Drops all the flags that effect_create left, then replaces the update with
         // lightning_update. The routine is stored as an id from effect_routine_id, not as a
         // function pointer.
         e->flags = 0;
         e->owner = player();
         u32_at(e, 12, 310);
         e->update = effect_routine_id(lightning_update);
       }
     }},
    {3920, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = make(0x011f0030, kCategory, &kEventPoint)) {
         u16s_at(e, 0, {70, 75, 32});
         f32_at(e, 16, 270.0f);
         u8_at(e, 24, 0);
       }
     }},
    {3985, 0, kSkipEmpty,
     [](const Actors&) {
       // One effect per light record, with the record's address in parameter bytes 0 to 3. The
       // list ends at a 0 word, so an empty list makes nothing. A failed creation ends the loop
       // but keeps the effects already made.
       for (const uint32_t* r = light_records(); *r; ++r) {
         EffectInstance* e = make(0x041f0030, kCategory, &kEventPoint);
         if (!e) break;
         e->depth_bias = -20;
         u32_at(e, 0, *r);
         f32_at(e, 4, 245.0f);
         u16_at(e, 10, 115);
         u16_at(e, 12, 350);
         u8_at(e, 14, 0);
       }
     }},
    {4017, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = make(0x021f0000, kCategory, &kEventPoint)) {
         u16s_at(e, 0, {16, 104, 10});
         f32_at(e, 16, 235.0f);
         f32_at(e, 20, 93.0f);
         u8_at(e, 24, 1);
         u16_at(e, 30, 50);
       }
     }},
    {4137, 0, kSkipEmpty,
     [](const Actors&) {
       // A copy is raised because kEventPoint is constant and shared with the other steps: its y
       // goes from 1505 to 1598.
       Vec4 at = kEventPoint;
       at.y += 93.0f;
       if (EffectInstance* e = make(0x081f0002, kCategory, &at)) {
         u16_at(e, 8, 10);
         u16_at(e, 10, 203);
         u8_at(e, 14, 0);
       }
     }},
};

// ---- E102D_EFFECT_CONTROL_1

EffectInstance* on_player(uint32_t id, uint32_t category, const Vec4* at) {
  // The owner is set even when `at` is given, so the effects at kPlayerPoint belong to the player
  // as well.
  EffectInstance* e = make(id, category, at);
  if (e) e->owner = player();
  return e;
}

// Byte version of u16s_at: four values at 16 fill bytes 16 to 19.
void bytes_at(EffectInstance* e, uint32_t at, std::initializer_list<uint8_t> values) {
  for (uint8_t v : values) e->parameters[at++] = v;
}

constexpr Step kE102d[] = {
    {2113, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = on_player(0x0d1f0002, kCategory, nullptr)) {
         e->depth_bias = -30;
         u16_at(e, 2, 2675);
         f32_at(e, 12, 30.0f);
         bytes_at(e, 16, {1, 2, 0, 2});
       }
     }},
    {4625, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = on_player(0x001f0030, kEventPlayerCategory, &kPlayerPoint)) {
         u16s_at(e, 0, {20, 5, 25, 9, 50, 2916, 20, 20, 20});
         u16_at(e, 28, 15);
         u16_at(e, 30, 208);
       }
     }},
    {4788, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = on_player(0x011f0030, kEventPlayerCategory, &kPlayerPoint)) {
         u16s_at(e, 0, {113, 2789, 20});
         f32_at(e, 16, 208.0f);
         u8_at(e, 24, 4);
       }
     }},
    {7650, 0, kSkipEmpty,
     [](const Actors&) {
       if (EffectInstance* e = on_player(0x021f0000, kEventPlayerCategory, &kPlayerPoint)) {
         u16s_at(e, 0, {20, 50, 20});
         f32_at(e, 16, 192.0f);
         f32_at(e, 20, 88.0f);
         u8_at(e, 24, 5);
         u16_at(e, 30, 50);
       }
     }},
};

// ---- E102E_EFFECT_CONTROL

void aura(GameObject* owner, uint32_t category, uint16_t frames, uint8_t first) {
  // Bytes 2 to 3 take the frame count and bytes 16 to 19 take `first` followed by 2, 1, 1. The
  // caller picks the category, which decides whether the aura carries the bit ended at frame 3000.
  EffectInstance* e = make(0x0d1f0002, category, nullptr);
  if (!e) return;
  e->owner = owner;
  e->depth_bias = -40;
  u16_at(e, 2, frames);
  f32_at(e, 12, 0.0f);
  bytes_at(e, 16, {first, 2, 1, 1});
}

// Gives the fx14 set and the aura the same frame count, so a change to a step's number reaches
// both.
void player_set(GameObject* owner, uint16_t frames) {
  fx14_spawn_player_set(owner, 0x4a, frames);
  aura(owner, kCategory, frames, 1);
}

constexpr Vec4 kRise{0, 9, 14, 1};

void described(uint32_t id, uint32_t n, GameObject* owner,
               void (*init)(EffectInstance*, const EffectDescription*), uint32_t at,
               std::initializer_list<uint8_t> values) {
  // A missing description means no effect is created at all, so nothing is left half set up. The
  // description comes from the second list, which has its own numbering from 0.
  const EffectDescription* d = second_description(n);
  EffectInstance* e = d ? effect_create(id, kActorCategory) : nullptr;
  if (!e) return;
  // init must run before the lines below it: owner, velocity and the parameter bytes are then the
  // last writes and win over whatever init put there.
  init(e, d);
  e->owner = owner;
  e->velocity = kRise;
  bytes_at(e, at, values);
}

// The second field names the actor that the step's function uses: kA goes with slot 0, kB with
// slot 1 and kC with slot 2. Keep the two in agreement when a step changes, since the functions do
// not test the slot themselves.
constexpr Step kE102e[] = {
    {2087, kB, kSkipEmpty, [](const Actors& a) { player_set(a.slot[1], 400); }},
    {2187, kC, kSkipEmpty, [](const Actors& a) { player_set(a.slot[2], 300); }},
    {2480, kA, kSkipEmpty,
     [](const Actors& a) {
       // Entry 0 of the second list goes through the sprite init and entry 1 through the emitter
       // init. The override bytes therefore start at different offsets, 4 for the sprite and 20
       // for the emitter.
       described(0x201f0002, 0, a.slot[0], fx03_init_sprite_event, 4, {10, 0});
       described(0x211f0002, 1, a.slot[0], fx03_init_emitter, 20, {10, 0, 1});
       aura(a.slot[0], kActorCategory, 400, 0);
     }},
    {3000, 0, kSkipEmpty, [](const Actors&) { effect_end_category(kEndedCategory); }},
};

constexpr uint16_t kMusicFrame = 3038;
constexpr uint32_t kMusicCommand = 0x100;
constexpr int32_t kMusicFile = 0x1f8;

}  // namespace

// The skip test comes before anything touches the state, so a skipped event leaves step and word
// as they were. Otherwise word is cleared on each call that still finds step at 0, before
// run_steps sees the state.
void E102B_EFFECT_CONTROL(ControllerState* state) {
  if (skipped()) return;
  if (state->step == 0) state->word = 0;
  run_steps(state, kE102b);
}

void E102D_EFFECT_CONTROL_1(ControllerState* state) {
  if (skipped()) return;
  run_steps(state, kE102d);
}

void E102E_EFFECT_CONTROL(ControllerState* state) {
  if (skipped()) return;
  // The cue stands outside the step table and compares for equality, so it is sent on a call that
  // sees frame 3038 itself and not on a later one. A skip returns above and suppresses it too.
  if (event_frame() == kMusicFrame) {
    se_set_flag30();
    bgm_request(kMusicCommand, 0, kMusicFile);
  }
  run_steps(state, kE102e);
}
