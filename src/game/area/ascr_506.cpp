// Area 0x506: the deck of the ship at anchor. Character 1 plays here; the ship, its deck objects
// and the deck's collision group bob on the swell, 8 units up and down every 512 frames.
#include <iterator>

#include "base/calc.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_group.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kFlagBoarded = 738;
constexpr int32_t kDeckCharacter = 1, kRecordVariant = 0x10;

constexpr AreaEntryPoint kEntries[] = {{1500, 300, 400, 0x800}, {1500, 300, 2600, 0}};  // ours

// Positions and keys are ours, but for the ship's pieces 0xd8 and 0xd9; the bob sets the
// heights.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x15, 0, 0, 1, {}, 0, 1400, 300, 1200}, {0, 5, 0x32, 0, 0, 1, {}, 0, 1600, 300, 1400},
    {0, 5, 0xd8, 0, 0, 1, {}, 0, 1000, -150, 1800}, {0, 5, 0xd9, 0, 0, 1, {}, 0, 1000, -150, 1800},
    {0, 5, 0xde, 0, 0, 1, {}, 0, 1500, 150, 1500}, {-1},
};
constexpr uint8_t kHookPointA[kHookPointBytes] = {}, kHookPointB[kHookPointBytes] = {};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x507, 1}, 0, 1, 0},
    {2, {0, 0}, 0, 2, kAccept506Msg0},
    {13, {0, 0}, 0, 3, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch}};
constexpr ControllerDescriptor kNoControllers[1] = {};

// The water round the ship (its box is ours).
constexpr AscrWaterBox kWaterBox[] = {{{-4000, 0, -4000}, {7000, 0, 7000}}};
constexpr uint32_t kTextured = 4;

// The bob: height t = 8 sin(8c) for frame count c (12-bit angle).
constexpr float kBobHeight = 8.0f;
constexpr int32_t kBobStep = 8;
constexpr float kShipBelow = -150.0f, kRailAbove = 1460.0f, kHatchAbove = 226.0f;
constexpr uint8_t kShipKinds[] = {0xd8, 0xd9, 0xde};
constexpr uint8_t kRailKind = 0x15, kHatchKind = 0x32;
constexpr uint32_t kDeckGroup = 0;

uint32_t g_frames = 0;
// The deck's collision group, moved by each frame's change of the bob in one frame.
CollisionGroupRequest g_deck_move = {kDeckGroup, 1, {}, 0, {}, {0, 0, 0, 1}, {0, 0, 0, 1}};

float bob_at(int32_t c) { return kBobHeight * calc_sin(kBobStep * c & 0xfff); }

WaterSurface* waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kWaterBox, uint32_t(std::size(kWaterBox)), kTextured);
}

void object_height(uint8_t kind, float y) {
  if (GameObject* o = obj_find(5, kind, 0)) o->position.y = y;
}

void bob() {
  const int32_t c = int32_t(g_frames);
  const float t = bob_at(c);
  Mat4 m;
  Vu0IdentityMatrix(m);
  m.row[3].y = t;
  for (uint32_t slot = 0; slot < 2; ++slot)
    if (StageModel* model = scr_slot_model(slot)) scr_group_set_param(model, kDeckGroup, m);
  for (uint8_t kind : kShipKinds) object_height(kind, t + kShipBelow);
  object_height(kRailKind, t + kRailAbove);
  object_height(kHatchKind, t + kHatchAbove);
  // The start point's w is the offset's, so only x, y and z move.
  g_deck_move.to = Vec4{0, t - bob_at(c - 1), 0, 1};
  collision_group_move(&g_deck_move);
  ++g_frames;
}

}  // namespace

uint32_t ascr_506_frames() { return g_frames; }
const CollisionGroupRequest& ascr_506_deck_move() { return g_deck_move; }

void ascr_506_main() {
  if (g_AreaState.step != 0) {
    if (!(state_word_b() & kPauseStageObjects)) bob();
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, emu::to_addr(waters()), 0);
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPointA, 1);
  area_spawn_kind30(kHookPointB, 1);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kNoControllers);
  pl_character_switch(&game_player(), kDeckCharacter, kRecordVariant);
  g_frames = 0;
}

int32_t ascr_506_accept_msg0() { return !game_flag_test(kFlagBoarded); }
