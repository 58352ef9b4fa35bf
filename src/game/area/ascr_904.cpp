// Area 0x904: the tile hall. Twelve floor tiles must be stepped on in a colour cycle along grid
// neighbours; each solved layout plays an event and lights a pair of effects. Its pillar event
// raises a row of stage-model pillars, and the room keeps the rain and thunder of the stage.
#include <cmath>
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/stage_model.h"

namespace {

constexpr uint32_t kFlagDoorsHeld = 130, kFlagE904aSeen = 341, kFlagE904aOpen = 351;
constexpr uint32_t kFlagPillarsUp = 521, kFlagT904bSeen = 523, kFlagFinished = 557;
constexpr uint32_t kFlagSolved[3] = {538, 539, 540};
constexpr uint32_t kFlagB904 = 3072, kFlagAsked = 3073, kFlagTileStarted = 3077;
constexpr uint32_t kFlagTileWrong = 3078, kFlagTilesDone = 3079, kFlagTileReset = 3080;
constexpr uint32_t kFlagBoxOn = 3081, kFlagFinishShown = 3082, kFlagFinishCut = 3089;
constexpr uint32_t kFlagExit90d = 2595, kFlagItem420Given = 2594, kFlagExitB40 = 3181;
constexpr int32_t kEventFile = 897;
constexpr int32_t kRain = 0x9040;
constexpr uint32_t kPlacedEffects = 1, kEventEffects = 2;

constexpr AreaEntryPoint kEntries[] = {{4700, 637, 3250, 3072},
                                       {1500, 1637, 200, 0},
                                       {3610, 829, 1850, 1024},
                                       {2163, 1528, 990, 1152}};

// The order is the colour cycle 0x4a, 0x4b, 0x4c and back to 0x4a. The puzzle finds the colour
// that must come before by index, so reordering these changes the rule.
constexpr uint8_t kTileKinds[3] = {0x4a, 0x4b, 0x4c};
constexpr uint8_t kTileClass = 6;
// Positions and keys are ours; the tiles are laid out by the script.
constexpr AreaObjectRecord kObjectsA[] = {
    {0, 5, 0x45, 0, 0, 1, {}, 0, 4400, 637, 3000},
    {0, 5, 0xdb, 0, 0, 1, {}, 0, 3600, 829, 1600},
    {0, 5, 0x18, 0, 0, 1, {}, 0, 2400, 829, 1900},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 2600, 829, 2200},
    {0, 5, 0xe2, 0, 0, 1, {}, 0, 2900, 829, 2600},
    {0, 6, 0x4a, 0, 0, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4a, 0, 1, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4a, 0, 2, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4a, 0, 3, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4b, 0, 0, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4b, 0, 1, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4b, 0, 2, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4b, 0, 3, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4c, 0, 0, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4c, 0, 1, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4c, 0, 2, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4c, 0, 3, 1, {}, 0, 0, 637, 0},
    {0, 6, 0x4d, 0, 0, 1, {}, 0, 2000, 637, 600},
    {0, 6, 0x94, 0, 0, 1, {}, 0, 1500, 1637, 500},
    {0, 6, 0xb6, 0, 0, 1, {}, 0, 3300, 829, 1800},
    {-1},
};
// Kept apart from kObjectsA because it has two ways in: at set-up once flag 341 is set, or during
// the visit when flag 3072 comes up.
constexpr AreaObjectRecord kObjectsB[] = {{0, 5, 0x58, 0, 0, 1, {}, 0, 2000, 637, 700}, {-1}};
// The hook points belong to the kind-30 objects that read them; not given here.
constexpr uint8_t kHookPoints[3 * kHookPointBytes] = {};

// Regions, messages and the fade parameters are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x903, 0}, 0, 1, 0},
    {1, {0x906, 1}, 0, 2, 0},
    {11, {0x904, 2}, 0, 8, 0},
    {11, {0x904, 3}, 0, 9, 0},
    {1, {0x90d, 0}, 0, 3, kAccept904Exit90d},
    {2, {6, 1}, 0, 3, kAccept904Msg6},
    {8, {0, 422, 1, uint16_t(kFlagExit90d)}, 0, 3, kAccept904Item422},
    {0, {0, 0}, 0, 0, kAccept904E904a},
    {5, {0, 0}, 0, 0, kAccept904T904a},
    {18, {0, uint16_t(kFlagFinishShown)}, 0, 4, kAccept904Question0},
    {5, {2, 0}, 0, 0, kAccept904T904c},
    {5, {3, 0}, 0, 0, kAccept904T904d},
    {5, {4, 0}, 0, 0, kAccept904T904e},
    {2, {13, 1}, 0, 4, kAccept904Msg13},
    {5, {5, 0}, 0, 0, kAccept904T904f},
    {8, {0, 420, 1, uint16_t(kFlagItem420Given)}, 0, 4, kAccept904Item420},
    {2, {2, 1}, 0, 4, kAccept904Flag521Set},
    {5, {1, 0}, 0, 0, kAccept904T904b},
    {2, {4, 1}, 0, 5, kAccept904Msg4},
    {18, {5, uint16_t(kFlagAsked)}, 0, 6, kAccept904Msg4},
    {2, {3, 1}, 0, 7, kAccept904Flag521Clear},
    {3, {2357, 0, 0x160, 1}, 0, 0, kAccept904Pickup2357},
    {3, {2358, 0, 0x165, 1}, 0, 0, kAccept904Pickup2358},
    {1, {0xb40, 0}, 0, 0, kAccept904ExitB40},
    {13, {0, 0}, 0, 10, 0},
    {13, {1, 0}, 0, 12, 0},
    {13, {2, 0}, 0, 13, 0},
    {13, {2, 0}, 0, 14, 0},
    {13, {3, 0}, 0, 15, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {
    {kAscr904Prefetch0, kAscr904Prefetch1, kAscr904Prefetch2, kAscr904Prefetch3}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT904aScr, "T904A_SCR_CONTROL"},       {kCtlT904cCamera, "T904C_CAMERA_CONTROL"},
    {kCtlT904aEffect, "T904A_EFFECT_CONTROL"}, {kCtlT904aVib, "T904A_VIB_CONTROL"},
    {kCtlT904fCamera, "T904F_CAMERA_CONTROL"}, {},
};
constexpr TriggerView kView = {{3724, 983, 3172}, 20, 0, 0, {}, 436.3f};

// Prefetch lists are ours.
constexpr int32_t kTo903a[] = {896, 406, 481, -1};
constexpr int32_t kTo903b[] = {896, 906, 406, 481, -1};
constexpr int32_t kTo906a[] = {895, 906, 406, 481, -1};
constexpr int32_t kTo906b[] = {895, 907, 406, 481, -1};
constexpr int32_t kTo90da[] = {535, 906, 406, 481, -1};
constexpr int32_t kTo90db[] = {535, 908, 406, 481, -1};
constexpr int32_t kToB40[] = {1180, 1181, 406, 481, -1};

// ---- The floor tiles: a 4 x 3 grid, numbered row by row from the front row (z 150).
constexpr float kTileX[4] = {1810, 1930, 2050, 2170};
// Tiles are 120 apart both ways. Cell n stands at column n % 4 and row n / 4, so cell 6 is at x
// 2050, z 270.
constexpr float kTileZ[3] = {150, 270, 390};
// Each row gives the cells at x - 1, x + 1, z - 1 and z + 1, with -1 beyond the edge. Cell 5 has
// 4, 6, 1 and 9. There are no diagonals.
constexpr int8_t kNeighbours[12][4] = {
    {-1, 1, -1, 4}, {0, 2, -1, 5},  {1, 3, -1, 6},  {2, -1, -1, 7}, {-1, 5, 0, 8},  {4, 6, 1, 9},
    {5, 7, 2, 10},  {6, -1, 3, 11}, {-1, 9, 4, -1}, {8, 10, 5, -1}, {9, 11, 6, -1}, {10, -1, 7, -1},
};
// Selectors: 0 kind 0x4a, 1 kind 0x4b, 2 kind 0x4c; four of each, each layout walkable as one
// snake of neighbours in the colour cycle (ours).
constexpr uint8_t kLayouts[3][12] = {
    {0, 1, 2, 0, 1, 0, 2, 1, 2, 0, 1, 2},
    {1, 0, 1, 0, 2, 2, 2, 2, 0, 1, 0, 1},
    {1, 0, 2, 1, 0, 1, 2, 0, 2, 1, 0, 2},
};

Ascr904Puzzle g_puzzle;
// The grid cell of each tile object, by colour and object number. It is -1 where no object was
// found.
int8_t g_tile_index[3][4];
int32_t g_thunder;

// ---- The pillars, bound to the second stage model.
constexpr uint32_t kPillars = 20;
constexpr uint32_t kPillarParts[kPillars] = {0x2a, 0x24, 0x23, 0x22, 0x21, 0x20, 0x1f,
                                             0x1e, 0x1d, 0x15, 0xf,  0x14, 0x13, 0x12,
                                             0x11, 0x10, 0xe,  0xd,  0xc,  0x27};
constexpr float kRaised[kPillars] = {404.2f,  429.53f, 463.56f, 494.51f, 524.19f, 559.07f, 593.26f,
                                     625.72f, 657.38f, 685.06f, 714.21f, 744.5f,  772.79f, 799.98f,
                                     829.59f, 852.17f, 886.1f,  908.12f, 941.8f,  976.24f};
constexpr StagePartMatrix kNoPillars[kPillars] = {};
uint8_t g_pillar_steps[kPillars];

// Gives null when the table has no address. Each user tests for that before touching a matrix.
StagePartMatrix* pillars() {
  const uint32_t at = ascr_console_table(kNoPillars);
  return at ? emu::to_ptr<StagePartMatrix>(at) : nullptr;
}

void pillar_set(uint32_t n, float height) {
  // Row 3 of the matrix holds the translation, so this moves the part up or down and leaves its
  // rotation alone.
  if (StagePartMatrix* p = pillars()) p[n].matrix.row[3].y = height;
}

// The stage groups of the raised row (true) or of the row still down.
void pillar_groups(bool raised) {
  // Groups 1 and 4 go with the raised row, 2 and 3 with the row still down. The four must change
  // together or parts of both states would show at once.
  ascr_stage_group_show(1, raised);
  ascr_stage_group_show(2, !raised);
  ascr_stage_group_show(3, !raised);
  ascr_stage_group_show(4, raised);
}

// ---- Described effects (ours: glows over the solved tiles and about the pillars).
using desc_recipe::Row;
constexpr Row glow(uint8_t kind, float x, float y, float z) {
  return Row{4, 1, kind, uint8_t(kind == 4 ? 0 : kind + 1), 0x800, 1, 0, 64, x, y, z};
}
// Two rows to a pair, in the order of the solved layouts: pair 0 at z 150, pair 1 at 270, pair 2
// at 390. spawn_pair relies on this order.
constexpr Row kPairRows[] = {
    glow(0, 1810, 640, 150), glow(1, 2170, 640, 150), glow(0, 1810, 640, 270),
    glow(1, 2170, 640, 270), glow(0, 1810, 640, 390), glow(1, 2170, 640, 390),
};
constexpr auto kPairs = desc_recipe::describe_all(kPairRows);
constexpr Row kFinishedRows[] = {glow(0, 1990, 700, 270), glow(4, 1990, 660, 270)};
constexpr auto kFinished = desc_recipe::describe_all(kFinishedRows);

constexpr uint32_t kEventLists = 8;
// How many descriptions each list takes from the one table of 68. kListFrames holds the event
// frame at which the list of the same index appears.
constexpr uint32_t kListSizes[kEventLists] = {8, 9, 11, 13, 8, 8, 9, 2};
constexpr uint16_t kListFrames[kEventLists] = {240, 286, 330, 375, 450, 507, 551, 596};
constexpr uint32_t kEventDescriptions = 68;
struct EventRows {
  Row r[kEventDescriptions];
};
constexpr EventRows event_rows() {
  EventRows t{};
  for (uint32_t i = 0; i < kEventDescriptions; ++i) {
    const uint32_t pillar = i % kPillars;
    t.r[i] = glow(uint8_t(i % 3 == 2 ? 4 : i % 3), 1400.0f + 60.0f * float(pillar), 420.0f,
                  200.0f + 30.0f * float(i % 5));
  }
  return t;
}
constexpr auto kEventDesc = desc_recipe::describe_all(event_rows().r);
// Sums the sizes of the lists before this one. List 3 starts at 8 + 9 + 11 = 28.
constexpr uint32_t list_first(uint32_t list) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < list; ++i) n += kListSizes[i];
  return n;
}
// Ties the sizes to the table: changing one list without the total stops the build instead of
// letting the last list read past the end.
static_assert(list_first(kEventLists) == kEventDescriptions);

void spawn_pair(uint32_t pair) { ascr_desc_spawn(kPairs.d + 2 * pair, 2, kPlacedEffects); }
void spawn_finished() { ascr_desc_spawn(kFinished.d, kPlacedEffects); }

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }
CameraController* camera() { return &game_record().camera_controller; }

}  // namespace

Ascr904Puzzle& ascr_904_puzzle() { return g_puzzle; }
// Gives -1 for a kind that isn't a tile, a number above 3 or a tile that was not found, so callers
// have one value to test.
int32_t ascr_904_tile_index(uint8_t kind, uint8_t number) {
  for (uint32_t k = 0; k < 3; ++k)
    if (kTileKinds[k] == kind && number < 4) return g_tile_index[k][number];
  return -1;
}
float ascr_904_pillar_height(uint32_t n) {
  const StagePartMatrix* p = pillars();
  return p && n < kPillars ? p[n].matrix.row[3].y : 0.0f;
}
uint8_t ascr_904_pillar_step(uint32_t n) { return n < kPillars ? g_pillar_steps[n] : 0; }
float ascr_904_pillar_raised(uint32_t n) { return n < kPillars ? kRaised[n] : 0.0f; }

void ascr_904_prefetch_0() { ascr_prefetch_by_set({nullptr, kTo903a, kTo903b, nullptr}); }
void ascr_904_prefetch_1() { ascr_prefetch_by_set({nullptr, kTo906a, kTo906b, nullptr}); }
void ascr_904_prefetch_2() { ascr_prefetch_by_set({nullptr, kTo90da, kTo90db, nullptr}); }
void ascr_904_prefetch_3() { loader_next_area_read(kToB40); }

void ascr_904_tiles_lay_out() {
  // A new layout always starts with an empty count. The kind stored here is a placeholder until
  // the first step replaces it.
  g_puzzle = {0x4a, 0, 0};
  // The first unsolved layout is used. With all three solved the last one stays on the floor.
  const uint32_t layout = !flag(kFlagSolved[0]) ? 0 : !flag(kFlagSolved[1]) ? 1 : 2;
  uint8_t next[3] = {};
  // Cleared before the loop so that a tile object that can't be found reads as -1 and not as its
  // cell in the former layout.
  for (auto& row : g_tile_index)
    for (int8_t& i : row) i = -1;
  for (uint32_t at = 0; at < 12; ++at) {
    const uint8_t k = kLayouts[layout][at];
    // Objects of a colour are numbered in grid order. In the first layout cell 0 takes 0x4a number
    // 0 and cell 3 takes 0x4a number 1. The count goes up even when the object is missing, so
    // later tiles keep their own numbers.
    const uint8_t number = next[k]++;
    GameObject* tile = obj_find_numbered(kTileClass, kTileKinds[k], 0, number);
    if (!tile) continue;
    // Only x and z are written; the height stays as the object has it.
    tile->position.x = kTileX[at % 4];
    tile->position.z = kTileZ[at / 4];
    g_tile_index[k][number] = int8_t(at);
  }
}

void ascr_904_tile_puzzle() {
  // Nothing is judged during an event, after the pillars are up or once a layout is finished. The
  // last keeps a finished layout from being counted further before its event has started.
  if (event_runs() || flag(kFlagPillarsUp) || flag(kFlagTilesDone)) return;
  // With flag 3080 set and 3081 clear, the count goes back to zero on each pass.
  if (!flag(kFlagBoxOn) && flag(kFlagTileReset)) g_puzzle = {0x4a, 0, 0};
  for (uint32_t k = 0; k < 3; ++k)
    for (uint8_t number = 0; number < 4; ++number) {
      GameObject* tile = obj_find_numbered(kTileClass, kTileKinds[k], 0, number);
      // Only a tile in state 2 whose sub-state is still 0 is waiting to be judged. Accepting it
      // sets the sub-state to 1, so one step isn't counted twice.
      if (!tile || tile->sub_state != 0 || tile->state != 2) continue;
      const int32_t index = g_tile_index[k][number];
      // The first tile is accepted whatever its colour or cell; it fixes where the chain starts.
      // From then on each tile is compared with the one before.
      if (!flag(kFlagTileStarted)) {
        game_flag_set(kFlagTileStarted);
        tile->sub_state = 1;
        ++g_puzzle.accepted;
        g_puzzle.previous_kind = kTileKinds[k];
        g_puzzle.previous_index = index;
        continue;
      }
      // Adding 2 modulo 3 is one step back in the cycle without going negative: for k = 0 it gives
      // 2, so 0x4a must follow 0x4c.
      const uint8_t before = kTileKinds[(k + 2) % 3];
      bool next_to = false;
      // The range test keeps an index of -1 from being used as a subscript. Testing n >= 0 as well
      // keeps an off-grid neighbour from matching a previous index of -1.
      if (index >= 0 && index < 12)
        for (int8_t n : kNeighbours[index]) next_to |= n >= 0 && n == g_puzzle.previous_index;
      // Colour and place must both fit. In the first layout the cells 0, 1, 2, 3, 7, 6, 5, 4, 8,
      // 9, 10, 11 pass all the way.
      if (g_puzzle.previous_kind == before && next_to) {
        ++g_puzzle.accepted;
        g_puzzle.previous_kind = kTileKinds[k];
        g_puzzle.previous_index = index;
        tile->sub_state = 1;
      } else {
        // Only the flag is raised here. The count, the previous tile and this tile's sub-state are
        // left as they are.
        game_flag_set(kFlagTileWrong);
      }
    }
  // Tested after all tiles of the pass, so a wrong step in the same pass as the twelfth accepted
  // one prevents the finish.
  if (!flag(kFlagTileWrong) && g_puzzle.accepted == 12) game_flag_set(kFlagTilesDone);
}

void ascr_904_box_test() {
  CharacterObject& player = game_player();
  CharacterBlock* b = pl_block_of(&player);
  const Vec4& p = player.position;
  // The box reaches a little past the outer tile centres: 60 on either side in x, 70 in front and
  // 50 behind in z. The limits themselves count as outside.
  const bool inside = p.x > 1750 && p.x < 2230 && p.z > 80 && p.z < 440;
  // Decided afresh on each pass. Leaving the box, flag 3081 going down or the pillars rising
  // therefore gives running back without a separate clean-up.
  if (!flag(kFlagPillarsUp) && flag(kFlagBoxOn) && inside)
    b->player_flags |= kPlRunBarred;
  else
    b->player_flags &= ~kPlRunBarred;
}

void ascr_904_main() {
  if (g_AreaState.step != 0) {
    ascr_rain_keep(kRain);
    // Clearing 3072 after the spawn makes this a one-time request; left set, it would spawn the
    // objects again on each pass.
    if (flag(kFlagB904)) {
      area_spawn_objects(kObjectsB);
      game_flag_clear(kFlagB904);
    }
    ascr_904_tile_puzzle();
    ascr_904_box_test();
    ascr_thunder_run(g_thunder);
    return;
  }
  ascr_setup_begin();
  ascr_thunder_draw(g_thunder);
  // Flag 351 implies that the T904b stage is over. Raising 523 here also closes message 4 and its
  // question, which both test it.
  if (flag(kFlagE904aOpen)) game_flag_set(kFlagT904bSeen);

  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjectsA);
  area_spawn_kind30(kHookPoints, 3);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);

  const bool raised = flag(kFlagPillarsUp);
  // Held until the pillars are up. Accepting T904a clears the flag again.
  if (!raised) game_flag_set(kFlagDoorsHeld);
  if (flag(kFlagE904aSeen)) area_spawn_objects(kObjectsB);

  StagePartMatrix* p = pillars();
  // Without a table the loop doesn't run. Otherwise each part gets an identity matrix, which
  // leaves it at height 0, and raised pillars get their final height at once, without the rise.
  for (uint32_t n = 0; p && n < kPillars; ++n) {
    p[n] = StagePartMatrix{};
    p[n].matrix = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    p[n].part = kPillarParts[n];
    if (raised) p[n].matrix.row[3].y = kRaised[n];
    g_pillar_steps[n] = 0;
  }
  pillar_groups(raised);
  // Bound only after all matrices and part numbers are filled in, and not at all without a table.
  if (p) scr_bind_part_list(scr_slot_model(1), emu::to_addr(p), kPillars);

  // Must come after kObjectsA has been spawned, since it looks the tile objects up and moves them.
  ascr_904_tiles_lay_out();

  // The door used decides the camera data: set 1 for doors 0 and 2, set 0 for 1 and 3. On that
  // second side the zones also go off once the pillars are up, as they do when T904a is accepted.
  const uint8_t door = ascr_current_door();
  if (door == 0 || door == 2) cam_select_data_set(camera(), 1);
  if (door == 1 || door == 3) {
    cam_select_data_set(camera(), 0);
    if (raised) cam_zones_set_active(camera(), 0);
  }
  for (uint32_t pair = 0; pair < 3; ++pair)
    if (flag(kFlagSolved[pair])) spawn_pair(pair);
  ascr_rain_start(kRain);
  light_set_param(1, 3, 0);
  // Door 3 alone gets a glint and a sound. The point is the same as that door's entry position in
  // kEntries.
  if (door == 3) {
    Vec4 at{2163, 1528, 990, 1};
    fx11_spawn_glint(&at, 0x80);
    se_request(0x4001a03, 0x9041, &at, 0, 0, 0, 0);
  }
  if (flag(kFlagFinished)) spawn_finished();
}

void ascr_904_event_setup() {
  ProgressRecord& pr = progress();
  if (!flag(kFlagE904aSeen) && flag(kFlagE904aOpen)) {
    pr.mask_a |= 0x1;
    res_request_by_kind(3, 0x22, nullptr);
    res_request_by_kind(4, 0x28, nullptr);
  }
  // The bits follow the event numbers in the type-5 trigger rows. 0x1d is bits 0, 2, 3 and 4:
  // T904a and the three layout events, all open until the pillars are up. T904b is bit 1 and T904f
  // bit 5, each with its own flag.
  if (!flag(kFlagPillarsUp)) pr.mask_b |= 0x1d;
  if (!flag(kFlagT904bSeen)) pr.mask_b |= 0x2;
  if (!flag(kFlagFinished)) pr.mask_b |= 0x20;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_904_accept_exit90d() { return flag(kFlagExit90d); }
int32_t ascr_904_accept_msg6() { return ascr_message_sound_if(!flag(kFlagExit90d)); }
int32_t ascr_904_accept_item422() { return !flag(kFlagExit90d) && item_count(1, 422) >= 1; }
int32_t ascr_904_accept_e904a() { return !flag(kFlagE904aSeen) && flag(kFlagE904aOpen); }
// The pillar event waits for the third layout's flag. All three actions come after the test:
// camera zones off, doors released, emset set to 1.
int32_t ascr_904_accept_t904a() {
  if (flag(kFlagPillarsUp) || !flag(kFlagSolved[2])) return 0;
  cam_zones_set_active(camera(), 0);
  game_flag_clear(kFlagDoorsHeld);
  g_AreaState.emset = 1;
  return 1;
}
int32_t ascr_904_accept_question0() {
  if (flag(kFlagPillarsUp) || !flag(kFlagFinished) || flag(kFlagTileReset)) return 0;
  // Accepting the question also lays the tiles out afresh and empties the count, so this call
  // isn't a pure test.
  ascr_904_tiles_lay_out();
  return 1;
}
namespace {
// A solved layout's event: the pair of that layout lit; the first two layouts also restart the
// count for the next one.
int32_t solved(uint32_t pair, bool restart) {
  // The pair is lit on acceptance; on later entries ascr_904_main spawns it again from the solved
  // flag.
  spawn_pair(pair);
  if (!restart) return 1;
  // Clearing 3079 lets the puzzle run for the next layout, while 3078 keeps it from being declared
  // finished until that flag is taken down. After the third layout 3079 stays set, so the puzzle
  // remains idle.
  game_flag_clear(kFlagTilesDone);
  game_flag_set(kFlagTileWrong);
  g_puzzle.accepted = 0;
  return 1;
}
}  // namespace
int32_t ascr_904_accept_t904c() {
  // The three layout events share flag 3079 and are told apart by the solved flags: each needs its
  // own clear and all earlier ones set. At most one of them can therefore be accepted for a
  // finished layout.
  if (flag(kFlagSolved[0]) || !flag(kFlagTilesDone)) return 0;
  return solved(0, true);
}
int32_t ascr_904_accept_t904d() {
  if (flag(kFlagSolved[1]) || !flag(kFlagSolved[0]) || !flag(kFlagTilesDone)) return 0;
  return solved(1, true);
}
int32_t ascr_904_accept_t904e() {
  if (flag(kFlagSolved[2]) || !flag(kFlagSolved[0]) || !flag(kFlagSolved[1]) ||
      !flag(kFlagTilesDone))
    return 0;
  return solved(2, false);
}
int32_t ascr_904_accept_msg13() { return !flag(kFlagItem420Given); }
int32_t ascr_904_accept_t904f() { return !flag(kFlagFinished) && flag(kFlagItem420Given); }
int32_t ascr_904_accept_item420() { return !flag(kFlagItem420Given) && item_count(1, 420) >= 1; }
int32_t ascr_904_accept_flag521_set() { return flag(kFlagPillarsUp); }
int32_t ascr_904_accept_t904b() { return !flag(kFlagT904bSeen) && flag(kFlagAsked); }
// Two trigger rows use this test, the message and the question after it. Each accepted call also
// requests the sound.
int32_t ascr_904_accept_msg4() {
  if (flag(kFlagT904bSeen)) return 0;
  se_request(0x1106080f, 0, nullptr, 0, 0, 0, 0);
  return 1;
}
int32_t ascr_904_accept_flag521_clear() { return !flag(kFlagPillarsUp); }
int32_t ascr_904_accept_pickup2357() { return flag(1429) && !flag(2357); }
int32_t ascr_904_accept_pickup2358() { return flag(1430) && !flag(2358); }
int32_t ascr_904_accept_exitb40() {
  if (!flag(kFlagExitB40)) return 0;
  // Both ends are included, so 14 flags are cleared. This happens only when the exit is accepted.
  for (uint32_t f = 1169; f <= 1182; ++f) game_flag_clear(f);
  return 1;
}

// ---- The controllers.

namespace {

constexpr float kFocal = 470.3f;
constexpr AreaCameraCut kT904aOpen = {{1483.07f, 1832.88f, 227.18f}, 0xf38, 0x860, 0, kFocal};
constexpr AreaCameraCut kT904aRow = {{1601.6f, 2053.8f, 2081.37f}, 0xf1e, 0xfd2, 0, 480.3f};
constexpr AreaCameraCut kT904c = {{1850, 2012, 270}, 0xe92, 0xc00, 0, kFocal};
constexpr AreaCameraCut kT904fFirst = {{1590.96f, 1855.63f, 255.32f}, 0xf4e, 0xf1a, 0, 556.3f};
constexpr AreaCameraCut kT904fLast = {{1468.18f, 2089, 266}, 0xe16, 0xbf7, 0, 476.3f};
constexpr uint16_t kVibFrames[] = {270, 317, 364, 411, 455, 510, 555, 600};

// One frame of a pillar rising past its height, sinking back 12 below it and settling on it.
// True once it has settled.
bool pillar_rise(uint32_t n) {
  StagePartMatrix* p = pillars();
  // Without the table nothing moves and the step stays where it is, so the pillar never counts as
  // settled.
  if (!p) return false;
  float& h = p[n].matrix.row[3].y;
  uint8_t& step = g_pillar_steps[n];
  switch (step) {
    case 0:
      // Pillar 1, height 429.53, from 0: 29 calls of 15 reach 435, five of -4 reach 415, which is
      // below 417.53, and four of +4 reach 431, where it is set to 429.53. That makes 38 calls in
      // all.
      h += 15;
      if (h > kRaised[n]) step = 1;
      break;
    case 1:
      h -= 4;
      if (kRaised[n] - 12 > h) step = 2;
      break;
    case 2:
      h += 4;
      if (h > kRaised[n]) {
        // The steps of 4 rarely meet the target exactly, so the height is set to it and not left
        // slightly above.
        h = kRaised[n];
        step = 3;
      }
      break;
    default:
      break;
  }
  return step == 3;
}

// Pillars first..last that the event has reached (i <= reach) move; the number settled.
uint32_t pillars_rise(uint32_t first, uint32_t last, int32_t reach) {
  uint32_t settled = 0;
  for (uint32_t i = first; i <= last; ++i) {
    // Pillars beyond the reach are left alone but still looked at for the count, and those already
    // settled stay put because step 3 does nothing.
    if (int32_t(i) <= reach) pillar_rise(i);
    settled += g_pillar_steps[i] == 3;
  }
  return settled;
}

}  // namespace

void T904A_SCR_CONTROL(ControllerState* state) {
  // Once the event is over, by its end or by a skip, all 20 heights and the groups are set
  // outright, so the result doesn't depend on how far the rise had come.
  if (ascr_event_over()) {
    for (uint32_t n = 0; n < kPillars; ++n) pillar_set(n, kRaised[n]);
    pillar_groups(true);
    return;
  }
  const int32_t frame = progress().event_frame;
  switch (state->step) {
    case 0:
      ascr_camera_cut(kT904aOpen);
      ascr_stage_group_show(1, true);
      ascr_stage_group_show(2, true);
      ascr_stage_group_show(3, false);
      ascr_stage_group_show(4, false);
      // Pillar 0 stands at full height from the first view. Its step stays 0, which does no harm
      // because the counted ranges start at 1 and 16.
      pillar_set(0, kRaised[0]);
      for (uint8_t& s : g_pillar_steps) s = 0;
      state->step = 1;
      return;
    case 1: {
      if (frame < 240) return;
      // A further pillar starts every 45 frames: 1 at frame 240, 2 at 285, 3 at 330, 4 at 375.
      // Pillar 4 needs 43 calls and settles at frame 417, before pillar 5 would start at 420, so
      // the count is exactly 4 when the view changes.
      if (pillars_rise(1, 7, (frame - 240) / 45 + 1) != 4) return;
      ascr_camera_cut(kT904aRow);
      // The cut hides the jump: pillars 5 to 15 are put at full height at once, and the last four
      // start 500 below theirs so that their rise is seen in the new view.
      for (uint32_t n = 5; n <= 15; ++n) pillar_set(n, kRaised[n]);
      for (uint32_t n = 16; n <= 19; ++n) pillar_set(n, kRaised[n] - 500);
      pillar_groups(true);
      state->step = 2;
      return;
    }
    case 2:
      // Taken signed: the row can be reached before frame 430.
      if (pillars_rise(16, 19, (frame - 430) / 45 + 16) == 4) state->step = 3;
      return;
    default:
      return;
  }
}

void T904C_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT904c); }

void T904A_EFFECT_CONTROL(ControllerState* state) {
  // Step n stands for list n - 1, so step 0 is passed over at once. After the eighth list the
  // index reaches 8 and the test below ends the work.
  if (state->step == 0) state->step = 1;
  const uint32_t list = state->step - 1u;
  if (list >= kEventLists || progress().event_frame < kListFrames[list]) return;
  ascr_desc_spawn(kEventDesc.d + list_first(list), kListSizes[list], kEventEffects);
  // One list is spawned per call. If the frame counter has jumped past several start frames, the
  // lists catch up over the following calls.
  ++state->step;
}

void T904A_VIB_CONTROL(ControllerState*) {
  const uint16_t frame = progress().event_frame;
  for (uint16_t f : kVibFrames)
    if (f == frame) screfc_shake_request(0, 0, 0x280, 20);
}

void T904F_CAMERA_CONTROL(ControllerState* state) {
  if (ascr_event_over()) {
    // If the event ends before frame 150, flag 3082 is raised here instead. Flag 3089 tells that
    // the normal path already did so, and then 3082 is not raised a second time.
    if (!flag(kFlagFinishCut)) game_flag_set(kFlagFinishShown);
    // The step records whether the effects were spawned at frame 60, so an early end still gets
    // them and a full run doesn't get them twice.
    if (state->step == 0) {
      spawn_finished();
      state->step = 1;
    }
    return;
  }
  const uint16_t frame = progress().event_frame;
  if (frame == 1) ascr_camera_cut(kT904fFirst);
  if (frame == 60) {
    spawn_finished();
    state->step = 1;
  }
  if (frame == 150) {
    // Both flags are raised together: 3082 is the one named in the question's trigger row, and
    // 3089 tells the closing branch above that this point was reached.
    game_flag_set(kFlagFinishShown);
    game_flag_set(kFlagFinishCut);
    ascr_camera_cut(kT904fLast);
  }
}
