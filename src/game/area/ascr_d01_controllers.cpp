// The ten controllers of area 0xD01's events: post-effect fades, the events' scene effects, the
// hall's part lists and colour blend, the second actor's weapon motions and the prefetches.
#include <cstring>
#include <iterator>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx14.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/weapon_part.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/stage_model.h"

namespace {

constexpr uint32_t kEventEffects = 2;

// The frame thresholds in these controllers are tested against the event's own frame number, not
// against a count of controller calls.
uint16_t frame_now() { return progress().event_frame; }

template <typename T>
void put(EffectInstance* e, uint32_t at, T v) {
  // The offset is in bytes and the width written is that of T. Callers with integer literals must
  // name the type: a bare 20 would be an int, write four bytes and run over the 16-bit value next
  // to it.
  std::memcpy(e->parameters + at, &v, sizeof v);
}

// The first module of `kind` whose priority tag is `tag`, null for none.
ScreenEffectModule* module(int32_t kind, uint8_t tag) {
  // Passing the last module found makes the search go on behind it, so several modules of one kind
  // can be told apart by their tag.
  for (ScreenEffectModule* m = screfc_find_module(kind, nullptr); m;
       m = screfc_find_module(kind, m))
    if (m->priority == tag) return m;
  return nullptr;
}

// The translation of joint 10 of the object's model.
Vec4 hand_of(GameObject* o) {
  // Without a model or a joint matrix the object's own position stands in, and a null object gives
  // a zero vector, so callers need no check.
  const Mat4* m = o && o->model ? model_world_matrix(o->model.get(), 10) : nullptr;
  return m ? m->row[3] : (o ? o->position : Vec4{});
}

}  // namespace

// Only moves step from 0 to 1; any later call leaves the state alone.
void ED01C_END_PLAYER_CHANGE(ControllerState* state) {
  if (state->step == 0) state->step = 1;
}

// ---- ED01C_EFFECT_CTRL.

namespace {

// Event frames of the glare: it climbs over 4921 to 4960, rests, then falls over 5061 to 5100.
// Forty frames at 2 a frame give the peak of 80, so a change to a frame, the peak or the step
// needs the others changed too.
constexpr uint16_t kGlareOn = 4920, kGlareTop = 4960, kGlareHold = 5060, kGlareOff = 5100;
constexpr uint8_t kGlarePeak = 80;
constexpr uint32_t kGlareTopByte = 19;
constexpr uint16_t kStarOn = 7200, kCorrectFrom = 7800, kCorrectTo = 7900;
constexpr uint32_t kCorrectBytes = 104;
constexpr uint8_t kCorrectFull = 0x80;
constexpr uint16_t kEmbersFrom = 4910, kEmbersTo = 5020;

// The glows at the second actor's hand (ours), and the hall's last light (ours).
constexpr auto kHandGlows = ascr8::line<2>({3, 0, 1, 1, 0x800, 1, 0, 64, 0, 0, 0}, 10, 0);
constexpr auto kLastLightA = ascr8::line<120>(ascr8::sprite(9000, 40, 9000), 20, 20);
constexpr auto kLastLightB = ascr8::line<65>(ascr8::sprite(11000, 300, 9000), 0, 40);

// The level lives in state->word between calls and is copied to one byte of the module. Both ramps
// count calls, so the numbers hold for one call per event frame.
void glare_fade(ControllerState* state, uint16_t frame) {
  if (frame < kGlareOn) return;
  ScreenEffectModule* m = module(kScreenEffectBloomGlare, 0);
  if (!m) return;
  // Tested before the frame cases, so an event that ends in mid-fade switches the module off
  // instead of leaving it at a partial level.
  if (ascr_event_over()) {
    m->enable = 0;
    return;
  }
  if (frame == kGlareOn) {
    state->word = 0;
    m->enable = 1;
    m->bytes()[kGlareTopByte] = 0;
  } else if (frame <= kGlareTop) {
    state->word = uint16_t(state->word + 2);
    m->bytes()[kGlareTopByte] = uint8_t(state->word);
  } else if (frame == kGlareHold) {
    // Reloads the counter for the way down. The module's byte is not written here, as the climb
    // has already left it at 80; the first fall on the next frame writes 78.
    state->word = kGlarePeak;
  } else if (frame > kGlareHold && frame <= kGlareOff) {
    state->word = uint16_t(state->word - 2);
    m->bytes()[kGlareTopByte] = uint8_t(state->word);
  } else if (frame > kGlareOff) {
    m->enable = 0;
  }
}

// Unlike the glare fade there is no ramp and no end frame: the two modules go on at exactly frame
// 7200 and stay on until the event is over.
void star_glare(uint16_t frame) {
  if (frame < kStarOn) return;
  // Tag 4 picks a different bloom module from the tag 0 one that glare_fade drives, so the two
  // effects don't disturb each other.
  for (ScreenEffectModule* m :
       {module(kScreenEffectBloomGlare, 4), module(kScreenEffectStarGlare, 5)}) {
    if (!m) continue;
    if (ascr_event_over())
      m->enable = 0;
    else if (frame == kStarOn)
      m->enable = 1;
  }
}

void colour_correction(uint16_t frame) {
  // Both ends are inside the window. Outside it the modules are left as they stand, enabled or
  // not.
  if (frame < kCorrectFrom || frame > kCorrectTo) return;
  ScreenEffectModule* six = module(kScreenEffectColorCorrection, 6);
  ScreenEffectModule* seven = module(kScreenEffectColorCorrection, 7);
  const struct {
    ScreenEffectModule* m;
    // How many of the leading bytes climb: four for tag 6, two for tag 7. The rest of the 16 keep
    // the zero they get on the first frame.
    uint32_t raised;
  } rows[] = {{six, 4}, {seven, 2}};
  for (const auto& r : rows) {
    if (!r.m) continue;
    if (ascr_event_over()) {
      r.m->enable = 0;
      continue;
    }
    uint8_t* b = r.m->bytes() + kCorrectBytes;
    if (frame == kCorrectFrom) {
      r.m->enable = 1;
      std::memset(b, 0, 16);
    }
    // The first frame clears and then raises in the same call, so frame 7800 ends at 2 and frame
    // 7863 reaches 128. From there the clamp holds the value, and frame 7900 sets it outright in
    // case calls were missed. The sum is taken as int, so it can't wrap before the comparison.
    for (uint32_t i = 0; i < r.raised; ++i)
      b[i] = frame == kCorrectTo ? kCorrectFull
                                 : uint8_t(b[i] + 2 > kCorrectFull ? kCorrectFull : b[i] + 2);
  }
}

void hand_glows(GameObject* actor) {
  const EffectDescription* list = ascr8_description(kHandGlows.d, std::size(kHandGlows.d), 0);
  for (size_t i = 0; list && i < std::size(kHandGlows.d); ++i) {
    const EffectDescription* d = list + i;
    // The id's top byte stays 0. That is the kind ascr_d01_glow_main reads, and for 0 it follows
    // the owner's hand and steps the emitter.
    EffectInstance* e =
        effect_create(uint32_t(d->bank) | uint32_t(d->entry) << 8 | 0xffu << 16, kEventEffects);
    if (!e) continue;
    fx03_init_emitter(e, d);
    e->owner = actor;
    // Gives the glow a place from the start; its update routine then takes the joint's translation
    // again on each call for as long as the owner stays.
    e->position = hand_of(actor);
    e->update = effect_routine_id(ascr_d01_glow_main);
  }
}

// Advances at most one step per call: return means wait, break means go on to the next step. If
// the event frame is already 4700 at the first call, steps 0 to 3 are worked off over four calls,
// and step 4 then waits for 4980.
void step_machine(ControllerState* state, GameObject* first, GameObject* second, uint16_t f) {
  switch (state->step) {
    case 0:
      state->step = 1;
      return;
    case 1:
      if (f < 4600) return;
      fx14_spawn_player_set(first, 26, 460);
      break;
    case 2:
      if (f < 4660) return;
      fx14_spawn_player_set(first, 42, 220);
      fx14_spawn_player_set(first, 74, 400);
      break;
    // Steps 3 and 5 make nothing; they only hold the sequence until their frame has come.
    case 3:
      if (f < 4680) return;
      break;
    case 4:
      if (f < 4980) return;
      hand_glows(second);
      break;
    case 5:
      if (f < 7800) return;
      break;
    case 6:
      if (f < 8100) return;
      ascr8_fx03_spawn_all(kLastLightA.d, std::size(kLastLightA.d), kEventEffects);
      ascr8_fx03_spawn_all(kLastLightB.d, std::size(kLastLightB.d), kEventEffects);
      break;
    default:
      return;
  }
  ++state->step;
}

}  // namespace

// The screen fades come first because they need no actors. The spawning steps wait, without losing
// their place, until both actors are found.
void ED01C_EFFECT_CTRL(ControllerState* state) {
  const uint16_t f = frame_now();
  glare_fade(state, f);
  star_glare(f);
  colour_correction(f);
  GameObject* first = event_actor(0);
  GameObject* second = event_actor(1);
  if (!first || !second) return;
  step_machine(state, first, second, f);
  // Runs outside the step machine since it repeats: seven embers are asked for per call over 111
  // frames, up to 777 at one call per frame.
  if (f >= kEmbersFrom && f <= kEmbersTo) ascr_d01_ember_spawn(second);
}

// ---- ED01A_SCR_SCISSOR, ED01B_EFFECT_CONTROL.

namespace {

// The next areas' files (ours), ended by -1.
constexpr int32_t kNextA[] = {139, 406, 481, -1};
constexpr int32_t kNextB[] = {140, 406, 481, -1};
constexpr int32_t kNextC[] = {752, 406, 481, -1};

// Shared centre of the ring, the flash, the band and the lightning areas; moving it moves them
// together.
constexpr Vec4 kRingAt = {12487.67f, 0, 11567.17f, 1};
constexpr Vec4 kFieldAt = {12374.2f, 20, 11191.8f, 1};
constexpr uint32_t kLateCategory = 0x102;

// The lightning fields' areas: ring sectors about the ring's centre (ours).
struct alignas(16) LightningArea {
  uint8_t type, start_angle, interval_base, interval_mask;
  int16_t tilt_span;
  float radius_base, radius_span;
  Vec4 origin, edge1, edge2;
};
// Four bytes, a 16-bit word, two bytes of padding and two floats fill 16, and three vectors add
// 48. lightning() uses this size as its stride through the table.
static_assert(sizeof(LightningArea) == 64);
// The areas differ in start_angle, which runs from 0 to 7, and in interval_base; the other fields
// are the same in all rows.
constexpr LightningArea kFields[8] = {
    {0, 0, 4, 7, 320, 180, 60, kRingAt, {}, {}}, {0, 1, 5, 7, 320, 180, 60, kRingAt, {}, {}},
    {0, 2, 4, 7, 320, 180, 60, kRingAt, {}, {}}, {0, 3, 6, 7, 320, 180, 60, kRingAt, {}, {}},
    {0, 4, 4, 7, 320, 180, 60, kRingAt, {}, {}}, {0, 5, 5, 7, 320, 180, 60, kRingAt, {}, {}},
    {0, 6, 4, 7, 320, 180, 60, kRingAt, {}, {}}, {0, 7, 6, 7, 320, 180, 60, kRingAt, {}, {}},
};

// Returns null when no effect could be created, so the callers write parameters only behind a
// check.
EffectInstance* at_point(uint32_t id, uint32_t category, const Vec4& at) {
  EffectInstance* e = effect_create(id, category);
  if (e) e->position = at;
  return e;
}

EffectInstance* on_actor(uint32_t id, uint32_t category, uint32_t slot) {
  // The actor is looked up before the effect is created, so a missing actor leaves no ownerless
  // effect behind.
  GameObject* a = event_actor(slot);
  if (!a) return nullptr;
  EffectInstance* e = effect_create(id, category);
  if (e) e->owner = a;
  return e;
}

void ring() {
  if (EffectInstance* e = at_point(0x0e1f0000, kEventEffects, kRingAt)) {
    e->parameters[0] = 0;
    put<int16_t>(e, 2, 32);
    put(e, 4, 200.0f);
    put(e, 8, 40.0f);
    e->parameters[16] = 2;
    e->parameters[17] = 16;
  }
}

// The two effects are created and tested separately; failing to get the first doesn't hold back
// the second.
void flash_and_band() {
  if (EffectInstance* e = at_point(0x0b1f0002, kEventEffects, kRingAt)) {
    e->depth_bias = 20;
    put<int16_t>(e, 0, 10);
    put<int16_t>(e, 2, 20);
    put<int16_t>(e, 4, 30);
    put(e, 16, 200.0f);
    put(e, 20, 200.0f);
    e->parameters[24] = 5;
    e->parameters[25] = 0;
    put<int16_t>(e, 28, 200);
    put<int16_t>(e, 30, 50);
  }
  if (EffectInstance* e = at_point(0x151f0030, kEventEffects, kRingAt)) {
    e->depth_bias = 20;
    put<int16_t>(e, 0, 10);
    put<int16_t>(e, 2, 220);
    put<int16_t>(e, 4, 30);
    put(e, 16, 210.0f);
    e->parameters[24] = 0x44;
    put<int16_t>(e, 30, 0);
  }
}

void lightning() {
  // The parameters have room for a 32-bit console address, not a host pointer, so the table is
  // addressed through console memory. Zero means there is no such address, and no lightning is
  // made.
  const uint32_t fields = ascr_console_table(kFields);
  if (!fields) return;
  for (uint32_t i = 0; i < std::size(kFields); ++i) {
    EffectInstance* e = at_point(0x041f0030, kEventEffects, kRingAt);
    if (!e) continue;
    e->depth_bias = -50;
    // Each effect gets its own area: number 3 is given the table's address plus 192.
    put<uint32_t>(e, 0, fields + i * uint32_t(sizeof(LightningArea)));
    put(e, 4, 210.0f);
    put<int16_t>(e, 10, 192);
    put<int16_t>(e, 12, 298);
    e->parameters[14] = 1;
  }
}

// Taking the bytes as a reference to an array of four fixes the length that the copy below relies
// on.
void aura(uint32_t slot, int16_t frames, float size, const uint8_t (&bytes)[4]) {
  if (EffectInstance* e = on_actor(0x0d1f0002, kEventEffects, slot)) {
    e->depth_bias = -30;
    put<int16_t>(e, 2, frames);
    put(e, 12, size);
    std::memcpy(e->parameters + 16, bytes, 4);
  }
}

void sparks() {
  if (EffectInstance* e = on_actor(0x0c1f0005, kEventEffects, 0)) put<int16_t>(e, 10, 186);
}

void late_ring() {
  EffectInstance* e = on_actor(0x001f0030, kLateCategory, 1);
  if (!e) return;
  // The second actor owns the effect, but its place is the fixed field centre and not the actor's
  // position.
  e->position = kFieldAt;
  // Pairs of byte offset and value, written as 16-bit words. Offsets 18 to 26 are left out and
  // keep what the effect was created with.
  const int16_t words[][2] = {{0, 20},  {2, 10},  {4, 10},  {6, 10},  {8, 40},  {10, 541},
                              {12, 20}, {14, 20}, {16, 20}, {28, 16}, {30, 238}};
  for (const auto& w : words) put<int16_t>(e, uint32_t(w[0]), w[1]);
}

void late_dome() {
  EffectInstance* e = on_actor(0x011f0030, kLateCategory, 1);
  if (!e) return;
  e->position = kFieldAt;
  put<int16_t>(e, 0, 100);
  put<int16_t>(e, 2, 451);
  put<int16_t>(e, 4, 20);
  put(e, 16, 238.0f);
  e->parameters[24] = 4;
}

void late_flare() {
  EffectInstance* e = on_actor(0x021f0000, kLateCategory, 1);
  if (!e) return;
  e->position = kFieldAt;
  put<int16_t>(e, 0, 20);
  put<int16_t>(e, 2, 60);
  put<int16_t>(e, 4, 20);
  put<int16_t>(e, 30, 50);
  put(e, 16, 206.0f);
  put(e, 20, 100.0f);
  e->parameters[24] = 5;
}

// These wrappers bind the arguments, because kSteps holds plain functions without parameters.
void first_aura() { aura(0, 200, 40.0f, {0, 0, 0, 0}); }
void second_aura() { aura(1, 3816, 30.0f, {1, 2, 1, 2}); }

// Must stay sorted by frame: ED01B_EFFECT_CONTROL stops at the first row whose frame hasn't come,
// so an earlier frame placed after a later one would be held up.
constexpr struct {
  uint16_t frame;
  void (*make)();
} kSteps[] = {{640, ring},       {670, flash_and_band}, {700, lightning},
              {900, first_aura}, {914, sparks},         {5468, second_aura},
              {9164, late_ring}, {9284, late_dome},     {9795, late_flare}};

}  // namespace

void ED01A_SCR_SCISSOR(ControllerState*) {
  const uint16_t f = frame_now();
  if (f == 1) loader_next_area_read(kNextA);
  // An exact match, so the work is done on frame 600 alone. Bit 0x40 is cleared on parts 0 to 8 of
  // the first stage model, and absent parts are passed over.
  if (f != 600) return;
  StageModel* sm = scr_slot_model(0);
  for (uint32_t i = 0; sm && i <= 8; ++i)
    if (ModelPart* p = model_part(&sm->base, i)) p->flags &= ~0x40u;
}

void ED01B_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  if (state->step == 0) state->step = 1;
  const uint16_t f = frame_now();
  // Step n stands for row n - 1. The loop catches up when frames were passed: a first call at
  // frame 700 makes the first three rows at once and leaves step at 4, waiting for 900. Past the
  // last row, step 10 ends it. A row is not tried again if its effect couldn't be made.
  while (state->step >= 1 && state->step <= std::size(kSteps) &&
         f >= kSteps[state->step - 1].frame) {
    kSteps[state->step - 1].make();
    ++state->step;
  }
}

// ---- ED01C_BREN_CONTROL, ED01C_SCR_CTRL.

namespace {

// Ordered by the frame in the second column. The all-zero row closes the list, as the call that
// takes it is given no count.
constexpr WeaponMotionEvent kMotions[] = {
    {1, 2430, 700.0f, 10, 0}, {3, 2443, 0.96f, 4, 0}, {4, 2447, 0.0f, 3, 0}, {2, 2448, 0.0f, 6, 0},
    {1, 2574, 500.0f, 7, 0},  {3, 2574, 0.96f, 7, 0}, {4, 2581, 0.0f, 3, 0}, {2, 2582, 0.0f, 1, 0},
    {1, 2778, 700.0f, 20, 0}, {3, 2783, 0.8f, 13, 0}, {4, 2794, 0.0f, 1, 0}, {2, 2799, 0.0f, 11, 0},
    {1, 2814, 610.0f, 4, 0},  {3, 2831, 0.93f, 9, 0}, {4, 2839, 0.0f, 1, 0}, {2, 2840, 0.0f, 15, 0},
    {0, 0, 0.0f, 0, 0},
};
constexpr uint32_t kDrawnWeapon = 0x200;

constexpr uint32_t kFirstParts[] = {0,  2,  3,   74,  75,  76,  91,  92,  93,
                                    96, 99, 107, 108, 109, 110, 165, 166, 176};
// Both ends are included, which makes eight parts of the second stage model.
constexpr uint32_t kSecondFirst = 21, kSecondLast = 28;

// Hiding and showing go through the same lists, so what is hidden at frame 4900 is exactly what
// comes back at 5100. Group 2 is switched even if a stage model is absent.
void listed_parts_show(bool shown) {
  StageModel* first = scr_slot_model(0);
  StageModel* second = scr_slot_model(1);
  for (uint32_t p : kFirstParts)
    if (first) ascr_model_part_show(&first->base, p, shown);
  for (uint32_t p = kSecondFirst; p <= kSecondLast; ++p)
    if (second) ascr_model_part_show(&second->base, p, shown);
  ascr_stage_group_show(2, shown);
}

}  // namespace

void ED01C_BREN_CONTROL(ControllerState*) {
  ProgressRecord& p = progress();
  const uint16_t f = p.event_frame;
  CharacterObject& player = game_player();
  // The same frame at which ascr_d01_ember_update starts ending the embers.
  if (f == kAscrD01EmbersEnd)
    if (GameObject* a = ascr_event_actor_find(&p, 0, 1)) {
      if (CharacterBlock* b = pl_block_of(a)) b->weapon_flags |= kDrawnWeapon;
      pl_model_groups_set(a);
    }
  // One frame later, and only if the player's variant value for 1 is 1; otherwise neither the
  // actor's model flag nor the player's parts 20 and 16 are touched.
  if (f == kAscrD01EmbersEnd + 1 && pl_variant_get(&player, 1) == 1) {
    if (GameObject* a = ascr_event_actor_find(&p, 6, 0x88); a && a->model) a->model->flags |= 1;
    if (Model* m = player.model.get()) {
      ascr_model_part_show(m, 20, true);
      ascr_model_part_show(m, 16, true);
    }
  }
  if (const uint32_t list = ascr_console_table(kMotions))
    pl_weapon_motion_events(&player, emu::to_ptr<const WeaponMotionEvent>(list), f);
}

void ED01C_SCR_CTRL(ControllerState*) {
  const uint16_t f = frame_now();
  if (f == 4900) listed_parts_show(false);
  if (f == 5100) listed_parts_show(true);
  if (f == 7800) ascr_stage_group_show(2, false);
  // Every fifth frame from 7910 to 7960, eleven blends in all, with t going from 0 to about 0.385.
  if (f >= 7910 && f <= 7960 && f % 5 == 0) {
    // The blend runs only to 50/130 by frame 7960: the hall keeps its last colours there.
    const float t = float(f - 7910) / 130.0f;
    for (uint32_t slot = 0; slot < 2; ++slot)
      if (StageModel* m = scr_slot_model(slot)) {
        scr_vertex_colour_blend(m, 0, t, 0);
        scr_vertex_colour_blend(m, 0, t, 1);
      }
  }
  if (f == 30 || ascr_event_over()) sys_set_clear_color(0, 0, 0);
}

// ---- ED01A_EFFECT_CONTROL and the rest.

EffectInstance* ascr_d_joint_effect(const EffectDescription* d, uint32_t category, uint8_t last) {
  // Packs bank, entry, the fixed byte 31 and 32 plus the kind, from the low byte up. Bank 6, entry
  // 0, kind 2 gives 0x221f0006.
  const uint32_t id =
      uint32_t(d->bank) | uint32_t(d->entry) << 8 | 31u << 16 | uint32_t(32 + d->kind) << 24;
  EffectInstance* e = effect_create(id, category);
  if (!e) return nullptr;
  // The emitter keeps its parameters at other offsets than the sprite and the quad, hence bytes 20
  // and 21 there against 4 and 5. They are written after the init call so that it can't overwrite
  // them.
  switch (d->kind) {
    case 0:
      fx03_init_sprite_placed(e, d);
      e->parameters[4] = 0;
      e->parameters[5] = last;
      break;
    case 1:
      fx03_init_emitter(e, d);
      e->parameters[20] = 0;
      e->parameters[21] = last;
      e->parameters[22] = 1;
      break;
    case 2:
      fx03_init_quad_placed(e, d);
      e->parameters[4] = 0;
      e->parameters[5] = last;
      break;
    default:
      break;
  }
  return e;
}

namespace {

constexpr Vec4 kSwirlCentre = {4975.9f, 500, 6818, 1};
constexpr uint32_t kSwirlActor = 4;
constexpr uint16_t kSwirlFrame = 5;

// Twelve sprites of bank 2 and two quads of bank 6 round the swirl's centre (ours).
constexpr auto kSwirlSprites =
    ascr8::line<12>({2, 0, 0, 1, 0x800, 1, 0, 64, 4875, 520, 6818}, 20, 0);
constexpr auto kSwirlQuads =
    ascr8::line<2>({6, 0, 2, 1, 0x800, 1, 0, 64, 4975.9f, 510, 6718}, 0, 200);

void swirl_one(const EffectDescription* d, GameObject* actor) {
  EffectInstance* e = ascr_d_joint_effect(d, kEventEffects, 0);
  if (!e) return;
  const float dx = e->position.x - kSwirlCentre.x, dy = e->position.y - kSwirlCentre.y,
              dz = e->position.z - kSwirlCentre.z;
  // The x and z parts are the offset from the centre turned by a quarter, so they stand at right
  // angles to it with the same length. An effect at (4875, 520, 6818) has offset (-100.9, 20, 0)
  // and gets (0, 20, 100.9).
  e->velocity = {dz, dy, -dx, 1.0f};
  e->owner = actor;
}

}  // namespace

void ED01A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  if (state->step == 0) {
    state->step = 1;
    return;
  }
  if (state->step != 1 || frame_now() < kSwirlFrame) return;
  // Set before the actor is looked up, so the swirl gets a single try: with no actor at that
  // moment it is not made later.
  state->step = 2;
  GameObject* actor = event_actor(kSwirlActor);
  if (!actor) return;
  // The tables differ in length and so in type; the loop walks pointers to their first rows and
  // finds the length again by comparing addresses.
  for (const auto* table : {&kSwirlSprites.d[0], &kSwirlQuads.d[0]}) {
    const size_t n =
        table == kSwirlSprites.d ? std::size(kSwirlSprites.d) : std::size(kSwirlQuads.d);
    const EffectDescription* list = ascr8_description(table, n, 0);
    for (size_t i = 0; list && i < n; ++i) swirl_one(list + i, actor);
  }
}

void ED01A_PL_LIFE_FULL(ControllerState* state) { ascr_life_full_control(state); }
void ED01BB_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextB);
}
void ED01BC_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextC);
}
