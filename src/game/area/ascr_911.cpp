// Area 0x911: the open ground where the special enemy of kind 0x18 is met in five events; its
// last event waits 60 frozen trigger passes once the enemy's defeat has settled.
#include <cstring>
#include <iterator>

#include "class/c_model.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/special/em17.h"
#include "game/special/em17_fx.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagE0Seen = 349, kFlagE1Seen = 353, kFlagE2Seen = 355, kFlagE3Seen = 356,
                   kFlagE4Seen = 357;
constexpr uint32_t kFlagE1Key = 352, kFlagE2Key = 354, kFlagMarkDone = 756, kFlagMarkB = 755;
constexpr uint32_t kFlagStep2 = 767, kFlagMarked = 3080, kFlagExit912 = 3072;
constexpr uint32_t kFlagE3Key = 3073, kFlagExitOut = 3074, kFlagE4Key = 3079;
constexpr uint32_t kFlagPlayerHeld = 11;
constexpr int32_t kEventFile = 307;
constexpr int32_t kFreezePasses = 60;
constexpr uint16_t kLastEventFrame = 3600;
constexpr uint8_t kLastEvent = 4;
constexpr uint8_t kEnemyClass = 2, kEnemyKind = 0x18;
constexpr uint8_t kEnderClass = 5, kEnderKind = 0xc7, kRoutineEnd = 2;
constexpr uint32_t kPlacedVariant = 1, kPlacedVariantRaised = 0x101;
// The hidden mask is the plain event category plus the hide bit. The extra bit lets the
// controllers hide, show or end those effects without naming category 2, which the other event
// effects use too.
constexpr uint32_t kEventEffects = 2, kHiddenEventMask = 0x10000002, kHideBit = 0x10000000;
constexpr uint32_t kWeaponRemoved = 0x100;

constexpr AreaEntryPoint kEntries[] = {{5400, 500, 5700, 2048}, {4000, 500, 4300, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 0, 1, {}, 0, 5200, 500, 5400},
    {0, 6, 0x5b, 0, 0, 1, {}, 0, 4800, 500, 5000},
    {0, 6, 0x27, 0, 0, 1, {}, 0, 4600, 500, 4800},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 4400, 500, 4600},
    {-1},
};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {2, {3, 2}, 0, 1, kAccept91xCompanionAway},
    {1, {0x912, 0}, 0, 1, kAccept91xCompanionGate},
    {0, {0, 0}, 0, 0, kAccept911E0},
    {1, {0x912, 0}, 0, 0, kAccept911Flag3072Set},
    {0, {1, 0}, 0, 0, kAccept911E1},
    {0, {2, 0}, 0, 0, kAccept911E2},
    {0, {3, 0}, 0, 0, kAccept911E3},
    {0, {4, 0}, 0, 0, kAccept911E4},
    {1, {0x108, 3}, 0, 0, kAccept911ExitOut},
    {2, {2, 2}, 0, 2, 0},
    {13, {0, 0}, 0, 3, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr911Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE911aEffect, "E911A_EFFECT_CONTROL"},
    {kCtlE911cEffect1, "E911C_EFFECT_CONTROL1"},
    {kCtlE911cEffect2, "E911C_EFFECT_CONTROL2"},
    {kCtlE911dEffect, "E911D_EFFECT_CONTROL"},
    {kCtlE911eEffect, "E911E_EFFECT_CONTROL"},
    {kCtlE911cEffect3, "E911C_EFFECT_CONTROL3"},
    {kCtlE911bLifeFull, "E911B_PL_LIFE_FULL"},
    {kCtlE911aNextArea, "E911A_NEXT_AREA_READ"},
    {},
};
// The two move records of the ground's collision group (ours: the group, the shut and open
// ends of its move).
constexpr CollisionGroupRequest kGroundShut = {1, 1, {}, 2, {}, {}, {}};
// Differs from kGroundShut only in the fourth value, 1 against 2. Setup sends the shut request,
// and step 2 of ascr_911_main sends this one between the third and fourth events.
constexpr CollisionGroupRequest kGroundOpen = {1, 1, {}, 1, {}, {}, {}};

SceneEffectItem shadow_item(uint32_t type) {
  SceneEffectItem item{};
  item.type = type;
  item.pos[0] = -784;
  item.pos[1] = 368;
  item.pos[2] = 384;
  item.colour = 0x58808080;
  return item;
}
const SceneEffectItem kItems[] = {shadow_item(4), shadow_item(8), SceneEffectItem{}};

// ---- Described effects (ours: dust and sparks about the ground and the enemy's place).
using desc_recipe::Row;
constexpr uint8_t kBank = 9, kEntry = 1;
// Lays the sparks out in rows of nine, 40 apart in x and 50 apart in z. Index 11 is the third
// spark of the second row: x 4380, z 4550, kind 4 because 11 % 3 is 2, and list 2.
constexpr Row spark(uint32_t i, float y) {
  return Row{kBank,
             kEntry,
             uint8_t(i % 3 == 2 ? 4 : i % 2),
             uint8_t(1 + i % 2),
             0x800,
             1,
             0,
             80,
             4300.0f + 40.0f * float(i % 9),
             y,
             4500.0f + 50.0f * float(i / 9)};
}
// A function cannot return a plain array, so the rows travel inside this struct and callers take
// its member r.
template <size_t N>
struct Rows {
  Row r[N];
};
template <size_t N>
constexpr Rows<N> rows(float y) {
  Rows<N> t{};
  for (uint32_t i = 0; i < N; ++i) t.r[i] = spark(i, y);
  return t;
}
// At nine to a row, 22 effects fill two rows and four places of a third, and 63 fill seven rows
// exactly.
constexpr uint32_t kPlacedCount = 22, kEventCount = 63;
constexpr auto kPlaced = desc_recipe::describe_all(rows<kPlacedCount>(520).r);
constexpr auto kEvent = desc_recipe::describe_all(rows<kEventCount>(560).r);
constexpr auto kE911d = desc_recipe::describe_all(rows<3>(600).r);
// The 15 entries must match the step table in E911C_EFFECT_CONTROL3, whose ranges of 9, 2, 2 and 2
// cover them exactly.
constexpr auto kE911c3 = desc_recipe::describe_all(rows<15>(640).r);

constexpr int32_t kNextArea[] = {912, 406, 481, -1};
constexpr int32_t kNextAreaB[] = {912, 913, 406, 481, -1};
constexpr int32_t kTo912[] = {912, 406, 481, -1};

// Holds the wait between calls of ascr_911_accept_e4. Setup resets it so that a count from an
// earlier visit does not carry over.
AscrFreezeWait g_wait;

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }
uint8_t run_state() { return progress().script_status; }
uint16_t event_frame() { return progress().event_frame; }

// Sets flag 3080 only after the enemy has been found. If it is not there yet, the flag stays clear
// and step 2 of ascr_911_main tries again on its next call. Flags 756 and 755 each hold back one
// of the two effects.
void enemy_mark() {
  if (flag(kFlagE3Seen)) return;
  GameObject* e = obj_find(kEnemyClass, kEnemyKind, 0);
  if (!e) return;
  if (!flag(kFlagMarkDone)) em17fx_spawn_a1(e);
  if (!flag(kFlagMarkB)) em17fx_spawn_b23(e);
  game_flag_set(kFlagMarked);
}

// While the last event plays past its long hold, the world keeps its in-event mode.
void last_event_mode() {
  if (event_runs() && progress().event_letter == kLastEvent && event_frame() > kLastEventFrame)
    state_word_a() |= kSAModes1314;
}

// Step 3 falls to the default case of ascr_911_main, so no more work is done there. The object may
// be missing; the step is changed either way.
void to_step3() {
  g_AreaState.step = 3;
  if (GameObject* o = obj_find(kEnderClass, kEnderKind, 0)) {
    // The state and sub-state are cleared together with the change of routine, so that routine 2
    // does not start from values left by the previous one.
    o->routine = kRoutineEnd;
    o->state = o->sub_state = 0;
  }
}

// Between flag 354 being set and the third event being seen, the effects also carry category
// 0x100. That is the category E911C_EFFECT_CONTROL2 ends when the script status reaches 4.
void spawn_placed() {
  const bool raised = flag(kFlagE2Key) && !flag(kFlagE2Seen);
  ascr_desc_spawn(kPlaced.d, raised ? kPlacedVariantRaised : kPlacedVariant);
  g_EffectManager.placed_effects = 1;
}

}  // namespace

void ascr_911_prefetch_0() {
  loader_next_area_read(game_record().options[0] ? kNextAreaB : kNextArea);
}

// Step 0 sets the area up, step 1 waits for flag 767, and step 2 looks after the enemy and the
// ground until flag 356 is set. Later steps do nothing.
void ascr_911_main() {
  switch (g_AreaState.step) {
    case 0:
      break;
    case 1:
      if (flag(kFlagStep2)) {
        g_AreaState.step = 2;
        enemy_mark();
      }
      last_event_mode();
      return;
    case 2:
      // Covers the case where the enemy did not exist yet when step 1 called enemy_mark.
      if (!flag(kFlagMarked)) enemy_mark();
      if (flag(kFlagE2Seen) && !flag(kFlagE3Seen)) collision_group_move(&kGroundOpen);
      if (flag(kFlagE3Seen)) to_step3();
      last_event_mode();
      return;
    default:
      return;
  }
  ascr_setup_begin();
  // Must happen before ascr_911_accept_e4 is first asked, since that passes g_wait on at each
  // call.
  ascr_freeze_wait_reset(g_wait);
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  collision_group_move(&kGroundShut);
  ascr_install_controllers(kControllerList);
  // Set before spawn_placed so that the value is already in force when the placed effects are
  // created.
  effect_set_preroll_steps(360);
  spawn_placed();
}

// Bits 0x1 to 0x10 of mask_a stand for events 0 to 4, and each is raised together with the
// requests for what that event needs. Seen events are left out, so their resources are not loaded
// again.
void ascr_911_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE0Seen)) {
    p.mask_a |= 0x1;
    ascr_party_request();
  }
  if (!flag(kFlagE1Seen) && flag(kFlagE1Key)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 5, nullptr);
  }
  if (!flag(kFlagE2Seen) && flag(kFlagE2Key)) {
    p.mask_a |= 0x4;
    res_request_by_kind(2, kEnemyKind, nullptr);
    ascr_party_request();
  }
  // Tests flag 354, the key of the third event, and not flag 3073, which the accept routine wants.
  // The enemy's resources are thus requested before the fourth event can start. While both events
  // are unseen, kind 0x18 is requested twice.
  if (!flag(kFlagE3Seen) && flag(kFlagE2Key)) {
    res_request_by_kind(2, kEnemyKind, nullptr);
    p.mask_a |= 0x8;
  }
  if (!flag(kFlagE4Seen) && flag(kFlagE2Key)) {
    p.mask_a |= 0x10;
    ascr_party_request();
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_party_request() {
  for (int32_t kind : {2, 5}) res_request_by_kind(1, kind, nullptr);
  res_request_by_kind(4, 0x20, nullptr);
  res_request_by_kind(3, 0xb, nullptr);
}

int32_t ascr_91x_accept_companion_away() { return !ascr_companion_near(); }
int32_t ascr_91x_accept_companion_gate() { return ascr_companion_gate(); }

// Accepting changes the game: character 1 is moved to area 0x907, the player is refilled and flag
// 11 is set. The display is initialised after the refill because it takes its values from the
// player.
int32_t ascr_911_accept_e0() {
  if (flag(kFlagE0Seen)) return 0;
  if (CharacterRecord* c = pl_char_record(1)) c->area = 0x907;
  pl_refill(&game_player());
  hud_init_from_player(&hud_state());
  game_flag_set(kFlagPlayerHeld);
  return 1;
}
int32_t ascr_911_accept_flag3072_set() { return flag(kFlagExit912); }
int32_t ascr_911_accept_e1() { return !flag(kFlagE1Seen) && flag(kFlagE1Key); }
// Flag 767 also blocks this event, the same flag that moves ascr_911_main on to step 2.
int32_t ascr_911_accept_e2() { return !flag(kFlagE2Seen) && !flag(kFlagStep2) && flag(kFlagE2Key); }
int32_t ascr_911_accept_e3() { return !flag(kFlagE3Seen) && flag(kFlagE3Key); }
int32_t ascr_911_accept_e4() {
  const bool ready = !flag(kFlagE4Seen) && !flag(kFlagExitOut) && flag(kFlagE3Seen) &&
                     flag(kFlagE4Key) && g_EffectManager.work.accumulator == 0;
  // The readiness is handed over even when false instead of returning early, so the wait is told
  // about every pass and not just the ready ones.
  return ascr_freeze_wait_pass(g_wait, ready, kFreezePasses);
}
// Clears the mode bits before accepting the exit, so they are not carried into the next area.
int32_t ascr_911_accept_exit_out() {
  if (!flag(kFlagExitOut)) return 0;
  state_word_a() &= ~kSAModes1314;
  return 1;
}

// ---- Controllers.

void E911A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  switch (state->step) {
    case 0:
      ascr_desc_spawn(kEvent.d, kHiddenEventMask);
      g_EffectManager.hidden_categories |= kHideBit;
      state->step = 1;
      return;
    case 1:
      if (event_frame() < 971) return;
      g_EffectManager.hidden_categories &= ~kHideBit;
      state->step = 2;
      return;
    case 2:
      if (event_frame() < 1266) return;
      effect_end_category(kHideBit);
      state->step = 3;
      return;
    default:
      return;
  }
}

void E911C_EFFECT_CONTROL1(ControllerState*) { em18_script_event(event_frame()); }

// Steps 1 to 4 use rows 0 to 3 of the table, and step 5 stops. The effects created at step 0 stay
// hidden until 1090, show until 1290, show again from 1400 and end at 1490.
void E911C_EFFECT_CONTROL2(ControllerState* state) {
  if (ascr_event_skipped()) return;
  // Stands outside the step sequence, so it also works before the first turn and after the last
  // one.
  if (run_state() == 4) effect_end_category(kWeaponRemoved);
  struct Turn {
    uint16_t frame;
    int8_t hide;  // 1 hide, 0 show, -1 end them
  };
  static constexpr Turn kTurns[] = {{1090, 0}, {1290, 1}, {1400, 0}, {1490, -1}};
  if (state->step == 0) {
    ascr_desc_spawn(kEvent.d, kHiddenEventMask);
    g_EffectManager.hidden_categories |= kHideBit;
    state->step = 1;
    return;
  }
  if (state->step > std::size(kTurns)) return;
  const Turn& t = kTurns[state->step - 1];
  if (event_frame() < t.frame) return;
  if (t.hide < 0)
    effect_end_category(kHideBit);
  else if (t.hide)
    g_EffectManager.hidden_categories |= kHideBit;
  else
    g_EffectManager.hidden_categories &= ~kHideBit;
  ++state->step;
}

void E911D_EFFECT_CONTROL(ControllerState* state) {
  // The masks 0x3 and 0x4 together cover the three entries of kE911d: the first two at frame 253
  // and the last at 262.
  static constexpr AreaDescStep kSteps[] = {{253, 0x3}, {262, 0x4}};
  ascr_desc_steps(state, kE911d.d, kSteps);
}

void E911E_EFFECT_CONTROL(ControllerState* state) {
  constexpr uint32_t kOrbId = 0x181f0330;
  static constexpr uint16_t kPhases[5] = {30, 40, 20, 30, 10};
  constexpr float kRadius = 18.0f;
  if (ascr_event_skipped() || state->step != 0 || event_frame() < 3745) return;
  // Advanced before the actor and the effect are checked, so there is a single attempt: if either
  // is missing, the orb is not tried again.
  state->step = 1;
  GameObject* actor = ascr_event_slot(3);
  if (!actor) return;
  EffectInstance* e = effect_create(kOrbId, kEventEffects);
  if (!e) return;
  // The position is taken once from the translation row of the model's root, and no owner is set
  // here. Without a model, the position from effect_create stands.
  if (actor->model) e->position = actor->model->root.row[3];
  std::memcpy(e->parameters, kPhases, sizeof kPhases);
  // Byte 12 leaves a gap of two after the five 16-bit phases, the same layout that orb uses in
  // area 0x910.
  std::memcpy(e->parameters + 12, &kRadius, sizeof kRadius);
}

void E911C_EFFECT_CONTROL3(ControllerState* state) {
  // Runs in a skip frame too: the frame thresholds only move on.
  struct Step {
    uint16_t frame;
    uint8_t first, count;
  };
  static constexpr Step kSteps[] = {
      {548, 0, 9}, {1349, 9, 2}, {1359, 11, 2}, {1369, 13, 2}, {1379, 0, 0}};
  if (state->step == 0) {
    state->step = 1;
    return;
  }
  // Step 0 uses up the first call, so step n reads row n - 1. The row at 1349 creates entries 9
  // and 10. The last row has a count of 0 and merely moves the step past the table.
  if (state->step > std::size(kSteps)) return;
  const Step& s = kSteps[state->step - 1];
  if (event_frame() < s.frame) return;
  if (s.count) ascr_desc_spawn(kE911c3.d + s.first, s.count, kEventEffects);
  ++state->step;
}

// Does nothing until the event is over. The display is initialised last so that it shows the
// refilled player with weapon 0 equipped.
void E911B_PL_LIFE_FULL(ControllerState*) {
  if (!ascr_event_over()) return;
  GameObject& player = game_player();
  pl_set_flag_20000(&player);
  pl_refill(&player);
  pl_weapon_equip(&player, 0);
  hud_init_from_player(&hud_state());
}

void E911A_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, game_record().options[0] ? kNextAreaB : kTo912);
}
