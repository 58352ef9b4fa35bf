// Area 0x209 holds the long event E209A: the wind on cloth changes during it, two post-effect
// modules go off near its end and an actor smokes.
#include <cmath>
#include <iterator>

#include "base/rand.h"
#include "class/c_cloth.h"
#include "class/c_model.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_fx_lists.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage2b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kFlagEvent = 269, kFlagDoor1 = 127, kFlagExit = 3072;
constexpr int32_t kEventFile = 998;
constexpr uint32_t kPartFlagMark = 0x40;
constexpr uint32_t kMarkedParts[] = {83, 92};
constexpr float kCalmWind = 0.5f, kStormWind = 1.3f;
constexpr uint16_t kStormFrame = 1701;
constexpr uint16_t kGustFirst = 400, kGustLast = 600;
constexpr uint16_t kModulesOffFrame = 4537;
constexpr int32_t kEdgeAntialias = 10, kDirectionalGlow = 7;
constexpr uint16_t kDescribedFrame = 4297;
constexpr uint32_t kDescribedCategory = 2, kDescribed = 2;
constexpr uint16_t kSmokeArm = 4304, kSmokeStart = 4511, kSmokeEnd = 4570;
constexpr uint16_t kSparksFirst = 4665, kSparksLast = 4675;
constexpr uint32_t kSmokeActorSlot = 3;
constexpr uint32_t kPuffId = 0x00ff0002, kPuffCategory = 2;
constexpr uint16_t kPuffFlags = 0x19;
constexpr uint8_t kPuffDrawKind = 1;
constexpr uint32_t kPuffListWord = 5;

// The area's own sway: a slow small swing.
constexpr SwayParams kSway = {0, 20, 0, 0.0f, 0.01f, 0.05f, 0.02f, 0.04f};

constexpr AreaEntryPoint kEntries[] = {{5730, 900, 7640, 0}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x2a, 0, 1, 1, {}, 0, 0, 0, 0},
    {0, 6, 0x14, 0, 0, 1, {}, 0, 4238.5f, 537.933f, 8449.25f},
    {-1},
};

// The empty row ends the list.
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE209aSmoke, "E209A_SMOKE_CONTROL"},
    {kCtlE209aNextArea, "E209A_NEXT_AREA_READ"},
    {kCtlE209aEffect, "E209A_EFFECT_CONTROL"},
    {},
};

// The two door tables differ only in the number that goes with area 0x108: 1 here and 0 in the
// other.
constexpr TriggerRecord kTriggersDoor1[] = {
    {0, {0, 0}, 0, 0, kAccept209EventA}, {1, {0x108, 1}, 0, 0, kAccept209Flag3072}, {-1}};
constexpr TriggerRecord kTriggersDoor0[] = {
    {0, {0, 0}, 0, 0, kAccept209EventA}, {1, {0x108, 0}, 0, 0, kAccept209Flag3072}, {-1}};

constexpr int32_t kNextArea[] = {3, -1};  // "Area\area108.ldt"

constexpr Vec4 kPuffOffsets[] = {
    {15, 2, -10, 0}, {10, 10, 0, 0}, {-15, 0, 5, 0}, {5, 5, 10, 0}, {5, 0, 10, 0}};
constexpr Vec4 kSmokeOffset{0, -50, -100, 1};

bool skipped() { return progress().script_status == 3; }

void module_on(int32_t kind, uint8_t on) {
  // A module that is not present is passed over, so callers need not check for it.
  if (ScreenEffectModule* m = screfc_find_module(kind, nullptr)) m->enable = on;
}

// The 12-bit angle's sine.
float sine12(uint32_t angle) { return std::sin(float(angle & 0xfff) * (6.28318530718f / 4096.0f)); }

// Five puffs around the point on each call. Stops at the first failed creation, as the effects
// already made stay valid.
void puffs(const Vec4& at) {
  for (const Vec4& o : kPuffOffsets) {
    EffectInstance* e = effect_create(kPuffId, kPuffCategory);
    if (!e) return;
    e->flags = kPuffFlags;
    e->draw_kind = kPuffDrawKind;
    e->update = effect_routine_id(ascr_209_smoke_update);
    e->position = Vec4{at.x + o.x, at.y + o.y, at.z + o.z, 1.0f};
    e->prev_position = e->position;
  }
}

// The first entry of the frame list that header word `head_word` of the effect's data names.
void first_image_of_list(EffectInstance* e, uint32_t head_word) {
  // With no frame found, frames_left keeps its old value; the duration is read only through a
  // valid frame.
  e->frame = ascr_fx_frame_list(e, head_word);
  if (e->frame) e->frames_left = e->frame->duration;
}

// The puff's own frame counter (state bytes 1-2) and its started mark (state byte 0).
enum : uint32_t { kStarted, kCounter };

}  // namespace

// Gives three answers: -1 for any pass but 1, then 1 for parts 83, 84 and 92 of model 0, and 0 for
// everything else.
int32_t ascr_209_stage_callback(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass != 1) return -1;
  if (model != 0) return 0;
  return part == 83 || part == 84 || part == 92 ? 1 : 0;
}

void ascr_209_main() {
  // After the set-up, wind and modules are worked out anew from the event frame on every call, so
  // nothing has to remember which change was already made.
  if (g_AreaState.step != 0) {
    const uint16_t f = progress().event_frame;
    cloth_set_wind_factor2(f < kStormFrame ? kCalmWind : kStormWind);
    // One full sine wave over 200 frames: frame 450 gives angle 1024 and strength 1, 500 gives 0,
    // 550 gives -1. Frame 600 gives 4096, which wraps to 0, so the wind is left at rest when the
    // window closes.
    if (f >= kGustFirst && f <= kGustLast)
      cloth_set_wind_strength(sine12(uint32_t((f - kGustFirst) * 2048 / 100)));
    const uint8_t on = f < kModulesOffFrame ? 1 : 0;
    module_on(kEdgeAntialias, on);
    module_on(kDirectionalGlow, on);
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, 0, ascr_stage_filter_index(ascr_209_stage_callback));
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  for (uint32_t part : kMarkedParts) ascr_stage_part_flag(0, part, kPartFlagMark);
  sway_start(kSway);
  // The same calm values that the upkeep gives for early frames, set here so that the cloth has
  // them from the start.
  cloth_set_wind_factor2(kCalmWind);
  cloth_set_wind_strength(0.0f);
}

void ascr_209_triggers() {
  // Bit 0 stands for event index 0 and is set only while E209A is still to be played.
  if (!game_flag_test(kFlagEvent)) progress().mask_a |= 0x1;
  res_request_file(kEventFile);
  if (game_flag_test(kFlagDoor1))
    ascr_register_triggers(kTriggersDoor1);
  else
    ascr_register_triggers(kTriggersDoor0);
}

int32_t ascr_209_accept_a() { return !game_flag_test(kFlagEvent); }
int32_t ascr_209_accept_flag3072() { return game_flag_test(kFlagExit); }

void E209A_EFFECT_CONTROL(ControllerState* state) {
  // Acts once: the step stays 0 until frame 4297 and then becomes 1. A skipped event returns here
  // and spawns nothing.
  if (state->step != 0 || skipped() || progress().event_frame < kDescribedFrame) return;
  for (uint32_t n = 0; n < kDescribed; ++n)
    if (const EffectDescription* d = ascr_area_description(n))
      fx03_spawn_from_desc(d, kDescribedCategory);
  state->step = 1;
}

void E209A_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextArea);
}

void E209A_SMOKE_CONTROL(ControllerState* state) {
  GameObject* actor = event_actor(kSmokeActorSlot);
  // The model is tested because its root matrix is read just below. A missing actor pauses the
  // controller without changing its step.
  if (!actor || (actor->flags & 0x18) || !actor->model) return;
  Vec4 p;
  // The offset is turned by the root matrix, so the smoke point follows the actor as it moves and
  // turns.
  Vu0ApplyMatrix(p, actor->model->root, kSmokeOffset);
  const uint16_t f = progress().event_frame;
  // Advances at most one step per call: past frame 4304 to step 1, then from frame 4511 to step 2.
  switch (state->step) {
    case 0:
      if (f > kSmokeArm) state->step = 1;
      break;
    case 1:
      if (f >= kSmokeStart) state->step = 2;
      break;
    default:
      break;
  }
  // Tested outside the switch, so the call that enters step 2 already makes smoke. If the frame is
  // past 4570 by then, it goes to step 3 without any.
  if (state->step == 2) {
    if (f <= kSmokeEnd) {
      fx12_spawn_spark(&p, 0x2000001, 0);
      puffs(p);
    } else {
      state->step = 3;
    }
  }
  // Step 3 has no further step; its sparks are limited by the frame range alone, 4665 to 4675.
  if (state->step == 3 && f >= kSparksFirst && f <= kSparksLast) fx12_spawn_spark(&p, 1, 0);
}

void ascr_209_smoke_update(EffectInstance* e) {
  if (!e->state[kStarted]) {
    e->state[kStarted] = 1;
    // The low six random bits fill the gap under 0x80, giving a scale of 128 to 191.
    e->scale = uint16_t(0x80 | (frand_step(g_System.fast_random[1]) & 0x3f));
    e->colour = g_EffectManager.work.glow_colour;
    e->blend = 1;
    first_image_of_list(e, kPuffListWord);
  } else {
    ++e->scale;
    // Alpha drops by one on every third update after the first, so a puff that starts with alpha 4
    // ends on the twelfth.
    if (++e->state[kCounter] >= 3) {
      e->state[kCounter] = 0;
      // Takes one from the top byte only; the test before it prevents a borrow that would wrap
      // alpha to 255.
      if (e->colour >> 24) e->colour -= 0x01000000u;
    }
  }
  // A puff whose alpha has run out (or that started without any) is done.
  if ((e->colour >> 24) == 0) e->flags |= kEffectKillAfter;
}
