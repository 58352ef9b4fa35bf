// Area 0x110, the end of the game: one of two final events plays, by whether character 0 holds
// all eight items, and a group of the stage turns slowly about the tower's axis all the while.
#include <cmath>
#include <iterator>
#include <numbers>

#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_110.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_water_pool.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

namespace {

// Sets up the final area at step 0, then on each later step turns one stage group and picks the
// pool's drawing from the event frame. The trigger set-up loads for each event not yet seen, and
// the accept functions split on the item test, so they can never both agree. The turn is computed
// afresh from the system frame counter, so no angle is stored.
constexpr AreaEntryPoint kEntries[] = {{3088, 2497, 2624, 2280}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr SceneEffectItem kItems[] = {{}};

// The pool at the foot of the tower; the event switches its drawing passes.
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(1900, 1900, 3100, 3100, 2480), WaterSurface{}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE110bEffect, "E110B_EFFECT_CONTROL"},
    {kCtlGoToEnding, "GO_TO_ENDING"},
    {kCtlUnit, "UNIT_CONTROL"},
    {kCtlE110aControl, "E110A_CONTROL"},
    {},
};
static_assert(ascr_controller_count(kControllerList) == 4);

constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept110E110a},
    {0, {1, 0}, 0, 0, kAccept110E110b},
    {-1},
};

constexpr uint32_t kFlagE110aSeen = 381, kFlagE110bSeen = 380;
constexpr uint32_t kTurnGroup = 1;
constexpr float kTurnCentre = 2500.0f;
// About 2 pi / 65536, so the angle runs from -pi to about pi and the masked counter's wrap from
// 65535 to 0 causes no visible jump.
constexpr float kTurnPerFrame = 9.58753e-05f;
constexpr uint16_t kWaterSwitchFrame = 5550;
constexpr int32_t kItemFirst = 1, kItemLast = 8;
AreaFileList g_event_file({"Event\\event110.lev"});

bool all_items_held() {
  for (int32_t k = kItemFirst; k <= kItemLast; ++k)
    if (item_count(0, k) <= 0) return false;
  return true;
}

void water_by_event_frame() {
  if (!(state_word_a() & kSAEventRuns)) return;
  WaterSurface* s = water_surface_list();
  // A missing list or one that starts with its end entry is left untouched.
  if (!s || s->kind == 0) return;
  // Frame 5549 still gives kind 5 with mode 4; frame 5550 gives kind 1 with mode 0.
  const bool before = progress().event_frame < kWaterSwitchFrame;
  s->kind = before ? 5 : 1;
  s->draw_mode = before ? 4 : 0;
}

}  // namespace

Mat4 ascr_turn_about(float cx, float cz, float radians) {
  // With row vectors the translation stands in the last row. A point on the axis goes to the
  // origin, is unmoved by the turn and comes back to itself, so the axis stays fixed.
  Mat4 to{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-cx, 0, -cz, 1}}};
  const float c = std::cos(radians), s = std::sin(radians);
  const Mat4 turn{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
  Mat4 back, first, out;
  Vu0InvertRigidMatrix(back, to);
  Vu0MultiplyMatrix(first, turn, to);  // to, then the turn
  Vu0MultiplyMatrix(out, back, first);  // then back
  return out;
}

Mat4 ascr_110_turn_matrix(uint32_t frame_counter) {
  // Counter 0 gives -pi and counter 32768 gives about 0.
  const float angle = float(frame_counter & 0xffff) * kTurnPerFrame - std::numbers::pi_v<float>;
  return ascr_turn_about(kTurnCentre, kTurnCentre, angle);
}

void ascr_110_turn_group() {
  if (StageModel* stage = scr_slot_model(0))
    scr_group_set_param(stage, kTurnGroup, ascr_110_turn_matrix(g_System.frame_count));
}

void ascr_110_main() {
  if (g_AreaState.step != 0) {
    ascr_110_turn_group();
    water_by_event_frame();
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_console_table(kItems), ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
}

void ascr_110_triggers() {
  ProgressRecord& p = progress();
  constexpr uint16_t kAnyVariant = 0xfe;
  // Neither block looks at the items: data is requested for each unseen event, and the choice
  // between them falls when a trigger is accepted.
  if (!game_flag_test(kFlagE110aSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 11, &kAnyVariant);
  }
  if (!game_flag_test(kFlagE110bSeen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(3, 11, &kAnyVariant);
    res_request_by_kind(3, 33, &kAnyVariant);
  }
  res_request_file(g_event_file.ids()[0]);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_110_accept_e110a() { return !all_items_held() && !game_flag_test(kFlagE110aSeen); }
int32_t ascr_110_accept_e110b() { return all_items_held() && !game_flag_test(kFlagE110bSeen); }
