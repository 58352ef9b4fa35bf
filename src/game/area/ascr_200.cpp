// Area 0x200, the first room of stage 2: three item boxes by the story's flags (none for
// character 2), two placed effects, an ambient sound, and the event E200A whose effect sequence
// ends with the player's weapon changed.
#include "game/area/area_scripts.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_flow.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {
    {6395, 450, 14879, 0x400}, {7953, 450, 14875, 0xc14}, {6478, 442, 14917, 0x498}};

constexpr AreaObjectRecord kListA[] = {
    {0, 5, 0x14, 0, 0, 1, {0x600, 0xc00, 0x161, 1, 0, 0}, 0x400, 6220, 442, 14870},
    {0, 5, 0x18, 0, 0, 1, {0x281, 0, 0, 0, 0, 0}, 0, 6270, 442, 14870},
    {-1},
};
// The three item boxes, each under its own flag.
constexpr AreaObjectRecord kListB[] = {{0, 5, 0x3b, 0, 3, 1, {}, 0, 7400, 448, 14830}, {-1}};
constexpr AreaObjectRecord kListC[] = {{0, 5, 0x3b, 0, 4, 1, {}, 0, 7550, 448, 14970}, {-1}};
constexpr AreaObjectRecord kListD[] = {{0, 5, 0x3b, 0, 5, 1, {}, 0, 7780, 448, 14760}, {-1}};

constexpr PlacedEffectRecord kPlaced[] = {
    {0x060b0002, 6357.39f, 557.36f, 14984.2f, {}},
    {0x100b0005, 7190, 442.45f, 14740, {0x2f, 0x2f, 0x2f, 0x00, 0x03}},
    {0xff, 0, 0, 0, {}},
};

constexpr TriggerView kView = {{6567.37f, 687.27f, 14946.7f}, 0xe8c, 0x44c, 0, {}, 430.3f};

constexpr int32_t kPrefetch0[] = {170, 171, 366, 364, 365, 172, 368, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr200Prefetch0}};

// The box triggers carry items 244, 245 and 246, the same numbers as kBoxItem, and must change
// together with it. Their first values are not in rising order: 0x957 goes with 245 and 0x956 with
// 246.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x201, 0}, 0, 1, 0},
    {6, {0x101, 0}, 0, 2, 0},
    {0, {0, 0}, 0, 0, kAccept200A0},
    {3, {0x955, 0, 244, 1}, 0, 4, kAccept200A1},
    {3, {0x957, 0, 245, 1}, 0, 5, kAccept200A2},
    {3, {0x956, 0, 246, 1}, 0, 6, kAccept200A3},
    {13, {0, 0}, 0, 3, 0},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE200aEffect, "E200A_EFFECT_CONTROL"},
    {kCtlE200aTorvWepChange, "E200A_TORV_WEP_CHANGE"},
    {},
};

// Placed at set-up (flags 0) so that it starts; only then can the per-frame refresh keep it.
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {8431, 540, 14872}}};

// The event may start while 259 is set and 258 is not; 11 is raised at the moment it is accepted.
constexpr uint32_t kFlagSeen = 258, kFlagMay = 259, kFlagEventStarted = 11;
// Entry n here, entry n of kBoxItem and the nth box list belong to the same box, so the three
// orders have to stay in step.
constexpr uint32_t kFlagBox[3] = {1502, 1503, 1504};
constexpr int32_t kBoxItem[3] = {244, 245, 246};
constexpr uint8_t kNoBoxCharacter = 2;
constexpr int32_t kEventFile = 161;
constexpr uint16_t kPreroll = 240;
constexpr uint32_t kPartMark = 0x40;

bool flag(uint32_t n) { return game_flag_test(n); }
bool boxes_for_character() { return game_player().kind != kNoBoxCharacter; }

// The box must be present by the same character and flag tests that ascr_200_main uses to place
// it, and its item must not be held yet. A second item of the same number is therefore refused.
int32_t accept_box(uint32_t n) {
  return boxes_for_character() && flag(kFlagBox[n]) && item_count(0, kBoxItem[n]) <= 0;
}

}  // namespace

void ascr_200_prefetch_0() { loader_next_area_read(kPrefetch0); }

// Accepting has a side effect: flag 11 is raised before the 1 is returned, so this is not a
// question to ask without meaning to start the event.
int32_t ascr_200_accept0() {
  if (flag(kFlagSeen) || !flag(kFlagMay)) return 0;
  game_flag_set(kFlagEventStarted);
  return 1;
}
int32_t ascr_200_accept1() { return accept_box(0); }
int32_t ascr_200_accept2() { return accept_box(1); }
int32_t ascr_200_accept3() { return accept_box(2); }

void ascr_200_triggers() {
  // The event's resources are asked for only while it has not been seen. The event file and the
  // triggers below are needed on every visit.
  if (!flag(kFlagSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 4, nullptr);
    res_request_by_kind(2, 5, nullptr);
    res_request_by_kind(4, 20, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_200_main() {
  // Everything after this branch is one-time set-up; later frames only keep the sound alive.
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_stage_part_flag(0, 0, kPartMark);
  ascr_place_player(kEntries);
  area_spawn_objects(kListA);
  // Character 2 gets no boxes whatever the flags say. accept_box makes the same test, so no
  // trigger answers for a box that was not placed.
  if (boxes_for_character()) {
    if (flag(kFlagBox[0])) area_spawn_objects(kListB);
    if (flag(kFlagBox[1])) area_spawn_objects(kListC);
    if (flag(kFlagBox[2])) area_spawn_objects(kListD);
  }
  ascr_set_view(kView);
  effect_spawn_list(kPlaced);
  ascr_install_controllers(kControllerList);
  effect_set_preroll_steps(kPreroll);
  ascr_ambient_start(kSounds, std::size(kSounds));
  static const SceneEffectItem kItems[] = {scene_caster_item(5, 0), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
}

// ---- The event's controllers.

namespace {

constexpr uint32_t kEventEffects = 2;
constexpr Vec4 kEventPoint{6530.28f, 443, 14893.6f, 1};

// Puts the new effect at the event's point. The result may be null, and callers test it before
// writing any parameter.
EffectInstance* event_effect(uint32_t id) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (e) e->position = kEventPoint;
  return e;
}

// The event's presets: a, b and d of the rising column, c the glow on the player.
void preset_a(EffectInstance* e) { ascr_pillar_preset(e, 50); }
void preset_b(EffectInstance* e) { ascr_shaft_preset(e, 0x40, 0); }
void preset_c(EffectInstance* e) {
  e->depth_bias = -20;
  e->owner = &game_player();
  ascr_param_put<uint16_t>(e, 2, 106);
  ascr_param_put(e, 12, 40.0f);
  ascr_param_put<uint32_t>(e, 16, 0);
}
void preset_d(EffectInstance* e) { ascr_flash_preset(e, 4, 8); }

// When the effect cannot be made its preset is skipped and nothing is reported, so the event runs
// on without it.
void made(uint32_t id, void (*preset)(EffectInstance*)) {
  if (EffectInstance* e = event_effect(id)) preset(e);
}

void step_flash() { made(0x0e1f0000, preset_d); }
void step_pillars() {
  made(0x0b1f0002, preset_a);
  made(0x151f0030, preset_b);
}
void step_rings() {
  constexpr AscrRingValues kRings = {-50, 160.0f, 112, 518, 1};
  // Each ring is the same effect id with its own path number n. The first one that cannot be made
  // ends the loop, leaving the earlier rings in place.
  for (uint32_t n = 0; n < kFamily31PathCount; ++n) {
    EffectInstance* e = event_effect(0x041f0030);
    if (!e) return;
    ascr_ring_preset(e, n, kRings);
  }
}
void step_player_glow() { made(0x0d1f0002, preset_c); }
void step_player_burst() {
  EffectInstance* e = event_effect(0x0c1f0005);
  if (!e) return;
  e->owner = &game_player();
  ascr_param_put<uint16_t>(e, 10, 106);
}

struct TimedStep {
  uint16_t frame;
  void (*run)();
};
// The frames must rise down the table: only the current entry is looked at, so an earlier frame
// placed after a later one would wait for the later one.
constexpr TimedStep kSteps[] = {
    {110, step_flash},       {140, step_pillars},      {170, step_rings},
    {290, step_player_glow}, {294, step_player_burst},
};

constexpr int32_t kLoadedGame = 1;
constexpr uint8_t kWeaponLoaded = 4, kWeaponNew = 0;
constexpr int32_t kStockTaken = -5;

}  // namespace

// Step 0 starts the walk; steps 1-5 are the timed actions, one a call, each advancing whether
// or not its effects could be made.
void E200A_EFFECT_CONTROL(ControllerState* state) {
  // There is no return here, so the very first call can already run an action. It also keeps the
  // subtraction below from going under zero.
  if (state->step == 0) state->step = 1;
  const uint32_t n = state->step - 1u;
  // Step 6 gives n = 5, past the table, and the controller then stays idle. If the event is
  // already at frame 300 on the first call, the five actions run on five successive calls.
  if (n >= std::size(kSteps) || progress().event_frame < kSteps[n].frame) return;
  kSteps[n].run();
  ++state->step;
}

void E200A_TORV_WEP_CHANGE(ControllerState* state) {
  // The step is a latch: the change must happen once, since a second run would take another five
  // from the stock.
  if (state->step != 0) return;
  state->step = 1;
  fade_out(0, 0, 0, 0, -1);
  CharacterObject& player = game_player();
  CharacterBlock* block = pl_block_of(&player);
  // With start kind 1 only the weapon kind is set to 4. Otherwise weapon 1 is equipped, and the
  // kind is written after that call so that the 0 stands.
  if (g_Settings.start_kind == kLoadedGame) {
    block->weapon_kind = kWeaponLoaded;
  } else {
    pl_weapon_equip(&player, 1);
    block->weapon_kind = kWeaponNew;
    pl_add_stock(&player, kStockTaken);
  }
  // All three box items go, whichever were picked up. The refill follows, and the HUD is built
  // after both so that it shows the final weapon and stock.
  for (int32_t item : kBoxItem) item_remove(player.kind, item);
  pl_refill(&player);
  hud_init_from_player(&hud_state());
  ascr_player_passive();
}
