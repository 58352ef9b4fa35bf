// Area 0x716: the lift room of 0x706 in its later form. Its 'T' event floods it: camera cuts,
// water impulses, a falling level held at 900, drops on the screen and the fog changing; while
// a streamed event plays the water surface and a post-effect module change their kind.
#include <iterator>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/flow_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/drops.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "game/stage/water.h"

namespace {

constexpr uint32_t kFlagLoaded = 493, kFlagFlooded = 514, kFlagTaken = 529, kFlagLiftSeen = 483;
// Event flags such as 3073 are reused from area to area: here it records the answered question, in
// 0x715 it brings in the extra sounds and in 0x717 it finishes the fade of the lights. Flags 514
// and 529, in contrast, are shared with 0x715 and keep their meaning there.
constexpr uint32_t kFlagAsked = 3073, kFlagExit = 3072, kFlagPassage = 696, kFlagUsed = 2590;
constexpr int32_t kItem = 398;
constexpr int32_t kEventFile = 925;
// The flooded level is the lower of the two: the surface stands at 1300 until the event draws it
// down to 900.
constexpr float kFloodedLevel = 900.0f, kFullLevel = 1300.0f;
constexpr int32_t kStreamModule = 18;

constexpr AreaEntryPoint kEntries[] = {{750, 1000, 220, 0},
                                       {1400, 1000, 900, 0xc00},
                                       {100, 1000, 900, 0x400},
                                       {750, 700, 1500, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 180, 5, 0, 1, {}, 0, 750, 1000, 700},
    {0, 5, 211, 0, 0, 1, {}, 0, 400, 1000, 500},
    {0, 5, 211, 0, 1, 1, {}, 0, 1100, 1000, 500},
    {0, 5, 211, 0, 2, 1, {}, 0, 400, 1000, 1300},
    {0, 5, 211, 0, 3, 1, {}, 0, 1100, 1000, 1300},
    {0, 5, 212, 0, 0, 1, {}, 0, 750, 1000, 1500},
    {0, 5, 212, 0, 1, 1, {}, 0, 900, 1000, 1500},
    {0, 5, 213, 0, 0, 1, {}, 0, 750, 1000, 1200},
    {0, 5, 173, 0, 3, 1, {}, 0, 300, 1000, 300},
    {0, 5, 173, 0, 4, 1, {}, 0, 500, 1000, 300},
    {0, 5, 173, 0, 5, 1, {}, 0, 700, 1000, 300},
    {0, 5, 173, 0, 6, 1, {}, 0, 900, 1000, 300},
    {0, 5, 173, 0, 7, 1, {}, 0, 1100, 1000, 300},
    {0, 5, 173, 0, 8, 1, {}, 0, 1300, 1000, 300},
    {0, 6, 185, 0, 0, 1, {}, 0, 750, 700, 1000},
    {0, 5, 20, 0, 0, 1, {}, 0, 600, 1000, 600},
    {-1},
};
static_assert(std::size(kObjects) == 17);
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x715, 1}, 0, 1, kAccept716Exit715},
    {1, {0x717, 0}, 0, 2, kAccept716Exit717},
    {1, {0x710, 1}, 0, 3, 0},
    {1, {0x718, 0}, 0, 4, kAccept703Flag3072Set},
    {18, {0, uint16_t(kFlagAsked)}, 0, 5, kAccept716Question},
    {5, {0, 0}, 0, 5, kAccept716T0},
    {2, {1, 0}, 0, 5, kAccept716Msg1},
    {5, {1, 0}, 0, 6, kAccept716T1},
    {8, {0, uint16_t(kItem), 0, uint16_t(kFlagUsed)}, 0, 6, kAccept716ItemCheck},
    {2, {4, 0}, 0, 6, kAccept716Msg4},
    {2, {3, 0}, 0, 7, kAccept716Msg3},
    {2, {5, 0}, 0, 7, kAccept716Msg5},
    {13, {0, 0}, 0, 8, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {13, {1, 0}, 0, 11, 0},
    {13, {2, 0}, 0, 12, 0},
    {13, {2, 0}, 0, 13, 0},
    {13, {3, 0}, 0, 14, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 20);
constexpr AreaExitHookTable kCallbacks = {
    {kAscr716Prefetch0, kAscr716Prefetch1, kAscr716Prefetch2, kAscr716Prefetch3}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT716bTrap, "T716B_TRAP_CONTROL"},
    {kCtlT716aElevator, "T716A_ELEVATOR_CONTROL"},
    {kCtlT716bEffect, "T716B_EFFECT_CONTROL"},
    {},
};
// Ours.
constexpr TriggerView kView = {{750, 1400, 200}, 0xf80, 0, 0, {}, 472.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 750, 1040, 1000, {}}, {0xff, 0, 0, 0, {}}};
// The flooded lower floor; its first two words are the script's.
constexpr WaterSurface kWaters[] = {
    ascr_water_record(1, 0, 11900, kFullLevel, 8700, 12500, kFullLevel, 10000, 64, 64, 0.4f, -8, 0,
                      0.994f, 768, 0.01f),
    WaterSurface{}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

constexpr int32_t kSlot0Set1[] = {526, 722, 406, 481, -1};
constexpr int32_t kSlot0Set2[] = {526, 522, 406, 481, -1};
constexpr int32_t kSlot0Set3[] = {526, 802, 406, 481, -1};
// 927 is also the event file that area 0x717 requests in its own set-up; in the same way 929 in
// kSlot3Set3 is the one of 0x718. Changing an event file there means changing the list here.
constexpr int32_t kSlot1[] = {926, 927, 406, 481, -1};
constexpr int32_t kSlot2Set12[] = {264, 641, 601, 406, 481, -1};
constexpr int32_t kSlot2Set3[] = {264, 601, 365, 931, 406, 481, -1};
constexpr int32_t kSlot3Set3[] = {928, 929, 365, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool held() { return item_count(1, kItem) > 0; }

WaterSurface* waters() {
  // kWaters is constant, so edits go through the console address. They show on screen because
  // ascr_716_main hands the same table to scrfx_set_stage_data.
  const uint32_t addr = ascr_console_table(kWaters);
  return addr ? emu::to_ptr<WaterSurface>(addr) : nullptr;
}

// While a streamed event plays the surface is drawn as a plain still sheet and the module is on.
void stream_look() {
  // Worked out afresh on each call, so the normal look comes back by itself once kSAEventRuns
  // drops and nothing has to be remembered.
  const bool streamed = (state_word_a() & kSAEventRuns) != 0;
  if (ScreenEffectModule* m = screfc_find_module(kStreamModule, nullptr)) m->enable = streamed;
  if (WaterSurface* s = waters()) {
    // 1 and 0 repeat the first two values of the kWaters record, which keeps the look after a
    // streamed event equal to the one at set-up.
    s->kind = streamed ? 5 : 1;
    s->draw_mode = streamed ? 4 : 0;
  }
}

}  // namespace

void ascr_716_prefetch_0() { ascr_prefetch_by_set({nullptr, kSlot0Set1, kSlot0Set2, kSlot0Set3}); }
void ascr_716_prefetch_1() { ascr_prefetch_by_set({nullptr, kSlot1, kSlot1, kSlot1}); }
void ascr_716_prefetch_2() {
  ascr_prefetch_by_set({nullptr, kSlot2Set12, kSlot2Set12, kSlot2Set3});
}
void ascr_716_prefetch_3() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot3Set3}); }

void ascr_716_main() {
  const bool seen = flag(kFlagLiftSeen);
  // Once the area's step is non-zero only the upkeep runs; everything below is the one-time
  // set-up.
  if (g_AreaState.step != 0) {
    if (seen) ascr_ambient_keep(kSounds, std::size(kSounds));
    stream_look();
    return;
  }
  ascr_setup_begin();
  // Coming back after the flood starts directly at 900, the level at which T716B_TRAP_CONTROL
  // leaves the water.
  g_AreaState.water_level = flag(kFlagFlooded) ? kFloodedLevel : kFullLevel;
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  effect_spawn_list(kPlaced);
  // A missing model skips only the blend; the layer and light settings below still follow flag
  // 483.
  if (StageModel* model = scr_slot_model(1))
    ascr_stage_colour_blend_both(model, 0, seen ? 0.0f : 1.0f);
  effect_set_layer_switch(seen ? 0 : 1);
  light_set_param(2, 3, seen ? 1 : 0);
  light_set_param(2, 4, 0);
  if (seen) ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_install_controllers(kControllerList);
}

void ascr_716_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagLoaded)) p.mask_b |= 0x1;
  // The second bit is wanted only between the item event and the flood. With 493 and 529 set and
  // 514 clear, the mask gains 0x2 alone.
  if (!flag(kFlagFlooded) && flag(kFlagTaken)) p.mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Shut only while the item event is over and the flood is not: 529 set with 514 clear gives 0, the
// other three pairings give 1.
int32_t ascr_716_accept_exit715() { return !flag(kFlagTaken) || flag(kFlagFlooded); }
int32_t ascr_716_accept_exit717() { return flag(kFlagPassage); }
// Three records share condition index 5 and at most one accepts: message 1 before flag 483, this
// question once 483 is set, then event T0 once 3073 is set as well.
int32_t ascr_716_accept_question() { return flag(kFlagLiftSeen) && !flag(kFlagAsked); }
int32_t ascr_716_accept_t0() { return flag(kFlagLiftSeen) && flag(kFlagAsked); }
int32_t ascr_716_accept_msg1() { return !flag(kFlagLiftSeen) && !flag(kFlagAsked); }
// Index 6 works the same way: until flag 2590 is set, held() chooses between the item check and
// message 4; after that this event is accepted until flag 514 ends it.
int32_t ascr_716_accept_t1() { return !flag(kFlagFlooded) && flag(kFlagUsed); }
int32_t ascr_716_accept_item_check() { return !flag(kFlagUsed) && held(); }
int32_t ascr_716_accept_msg4() { return !flag(kFlagUsed) && !held(); }
int32_t ascr_716_accept_msg3() { return flag(kFlagTaken) && !flag(kFlagFlooded); }
int32_t ascr_716_accept_msg5() { return flag(kFlagFlooded); }

// ---- The controllers.

namespace {

constexpr float kFocal = 474.3f;
constexpr AreaFrameCut kCuts[] = {
    {1, {{767.96f, 1156.86f, 312.82f}, 6, 3311, 0, kFocal}},
    {331, {{12687.5f, 1431.07f, 10150.5f}, 38, 664, 0, kFocal}},
};
// Same frame as the second entry of kCuts, so the fog changes together with the camera. Move both
// if one moves.
constexpr uint16_t kFogChange = 331;
constexpr uint16_t kFogFlooding = 1813, kFogFlooded = 1814;
constexpr uint32_t kFlagSinking = 3081, kFlagSettled = 3082;
constexpr float kSink = 0.3f;
constexpr uint32_t kImpulses = 9;
constexpr float kRipple = 0.5f, kWave = 8.0f;
// Both ends belong to the window: 512 to 528 covers 17 frames, which at 8 drops a call makes 136
// drops when the controller runs once a frame.
struct DropWindow {
  uint16_t first, last;
};
constexpr DropWindow kDropWindows[] = {{512, 528}, {544, 560}, {581, 597}};
constexpr uint32_t kDrops = 8;

AreaElevator g_lift;
// The three negative values are those of the rising lift in area 0x718 with the sign turned round.
constexpr AreaElevatorParams kLift = {60, 300, -0.5f, -0.02f, -3.0f, 1, 1, nullptr, true, 2, 3};

// Drops nine impulses in a row along z, each moved at random, and takes 18 draws from the shared
// generator g_System.fast_random[0] per call. x falls between 12060 and 12315. The mask 0x4ff
// leaves out bits 8 and 9, so the z offset is 0 to 255 or 1024 to 1279; for k = 1 that gives 8900
// to 9155 or 9924 to 10179.
void impulses(float strength) {
  for (uint32_t k = 1; k <= kImpulses; ++k) {
    const uint32_t r1 = frand_step(g_System.fast_random[0]);
    const uint32_t r2 = frand_step(g_System.fast_random[0]);
    const Vec4 at{12060.0f + float(r1 >> 8 & 0xff), 0,
                  8800.0f + 100.0f * float(k) + float(r2 >> 8 & 0x4ff), 1};
    water_add_impulse(at, strength);
  }
}

void drops() {
  for (uint32_t n = 0; n < kDrops; ++n) {
    const float x = float(rand_int32() % 504 + 4);
    const float y = float(rand_int32() % 168 + 64);
    // About one drop in eight is large. For non-negative draws large sizes run from 32 to 79 and
    // small ones from 4 to 19.
    const bool large = (rand_int32() & 7) == 0;
    const float size = large ? float(rand_int32() % 48 + 32) : float((rand_int32() & 15) + 4);
    scrfx_drop_add(x, y, size);
  }
}

}  // namespace

void T716B_TRAP_CONTROL(ControllerState* state) {
  // The step is read before the camera helper can advance it; comparing the two values lets the
  // fog change happen once, on the call in which the step reaches 2.
  const uint8_t before = state->step;
  ascr_camera_on_frames(state, kCuts);
  const uint16_t frame = progress().event_frame;
  if (before < 2 && state->step == 2 && frame >= kFogChange) area_fog_setup(kFogFlooding);
  impulses(kRipple);
  float& level = g_AreaState.water_level;
  // Sinking takes 0.3 off per call, so 1300 to 900 needs about 1334 calls. The strong waves come
  // on every tenth frame and only while the level is still above the floor: the call that clamps
  // takes the first branch, and so do all later ones.
  if (flag(kFlagSinking)) {
    level -= kSink;
    if (level < kFloodedLevel)
      level = kFloodedLevel;
    else if (frame % 10 == 0)
      impulses(kWave);
  }
  for (const DropWindow& w : kDropWindows)
    if (frame >= w.first && frame <= w.last) drops();
  // Comes last so that it overrides the work above: the level goes to 900 even if the sinking was
  // cut short, and drops added earlier in the same call are cleared too.
  if (flag(kFlagSettled)) {
    level = kFloodedLevel;
    scrfx_drops_reset();
    area_fog_setup(kFogFlooded);
  }
}

void T716A_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }

void T716B_EFFECT_CONTROL(ControllerState* state) {
  // Each mask has a single bit, counted from description 0: frame 413 starts description 0, frame
  // 502 with 0x8 starts description 3, and frame 562 with 0x20 starts description 5.
  static constexpr AreaDescStep kSteps[] = {{413, 0x1}, {442, 0x2},  {472, 0x4},
                                            {502, 0x8}, {532, 0x10}, {562, 0x20}};
  ascr_area_desc_steps(state, 0, kSteps, std::size(kSteps));
}
