// Area 0x053: the crossroads below the hub. Its exits prefetch four rooms; the prefetches
// toward area 0x054 keep quiet when the player came in from area 0x05B (door 2).
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagVisited = 1241;
constexpr uint32_t kDescribedEffects = 67;
constexpr uint16_t kPrerollSteps = 200;
constexpr uint32_t kHiddenGroup = 1;
constexpr uint8_t kDoorFrom05b = 2;

constexpr AreaEntryPoint kEntries[] = {{2000, 149, 2073, 2048},
                                       {770, 149, 1373, 2048},
                                       {2420, 149, 1373, 2048},
                                       {2385, 149, 1053, 3072}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xb4, 4, 0, 1, {1241, 1, 1, 0, 0, 1}, 2048, 750, 300, 1436.5f},
    {0, 5, 0x9a, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 1840, 270.3f, 194, 1280.7f},
    {-1},
};

// At 6, 8 and 14 the enemy sets 1, 2 and 3 pick hooks 4, 5 and 7 for area 0x050, at 13 hooks 0, 1
// and 6 for area 0x054. Place 9 serves two rooms: hook 3 reads area 0x05B whatever the set, while
// hooks 0 and 1 read area 0x054 for sets 1 and 2 if the player did not come in by door 2. The rows
// at 13 do not ask about the door.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x050, 3}, 0, 1, 0},
    {1, {0x055, 0}, 0, 2, 0},
    {1, {0x05b, 0}, 0, 3, 0},
    {1, {0x054, 1}, 0, 4, 0},
    {13, {4, 0}, 0, 8, kAscrAcceptEmset1},
    {13, {5, 0}, 0, 8, kAscrAcceptEmset2},
    {13, {7, 0}, 0, 8, kAscrAcceptEmset3},
    {13, {2, 0}, 0, 7, 0},
    {13, {3, 0}, 0, 9, 0},
    {13, {0, 0}, 0, 9, kAscrAccept053NotDoor2Emset1},
    {13, {1, 0}, 0, 9, kAscrAccept053NotDoor2Emset2},
    {13, {4, 0}, 0, 6, kAscrAcceptEmset1},
    {13, {5, 0}, 0, 6, kAscrAcceptEmset2},
    {13, {7, 0}, 0, 6, kAscrAcceptEmset3},
    {13, {0, 0}, 0, 13, kAscrAcceptEmset1},
    {13, {1, 0}, 0, 13, kAscrAcceptEmset2},
    {13, {6, 0}, 0, 13, kAscrAcceptEmset3},
    {13, {4, 0}, 0, 14, kAscrAcceptEmset1},
    {13, {5, 0}, 0, 14, kAscrAcceptEmset2},
    {13, {7, 0}, 0, 14, kAscrAcceptEmset3},
    {-1},
};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1106080f, 1, false, {}}};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {1005, -1};  // Area/area054.ldt
constexpr int32_t kPrefetch1[] = {
    1005, 722, 601, 481, -1};  // Area/area054.ldt, Enemy/em08.ldt, Enemy/em0c.ldt, Area/areaset.dat
// Lists 2 and 3 do not depend on the enemy set, so their rows in kTriggers carry no accept
// function.
constexpr int32_t kPrefetch2[] = {451, 581, 481,
                                  -1};  // Area/area055.ldt, Enemy/em15.ldt, Area/areaset.dat
constexpr int32_t kPrefetch3[] = {450, 481, -1};  // Area/area05b.ldt, Area/areaset.dat
constexpr int32_t kPrefetch4[] = {
    452,  1209, 799, 1210,
    1229, 4,    -1};  // Area/area050.ldt, Enemy/em07.ldt, Enemy/em01.ldt, Enemy/em00.ldt,
                      // Sb/sb00.ldt, Weapon/wp0f02.ldt
constexpr int32_t kPrefetch5[] = {
    452,  722, 872, 923, 481,
    1229, 4,   -1};  // Area/area050.ldt, Enemy/em08.ldt, Enemy/em1e.ldt, Enemy/em0100.ldt,
                     // Area/areaset.dat, Sb/sb00.ldt, Weapon/wp0f02.ldt
constexpr int32_t kPrefetch6[] = {
    1005, 690, 834, 481, -1};  // Area/area054.ldt, Enemy/em2d.ldt, Enemy/em0e.ldt, Area/areaset.dat
constexpr int32_t kPrefetch7[] = {
    452, 1229, 4, 690, 458,
    872, 481,  -1};  // Area/area050.ldt, Sb/sb00.ldt, Weapon/wp0f02.ldt, Enemy/em2d.ldt,
                     // Event/event510.lev, Enemy/em1e.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {{kAscr053Prefetch0, kAscr053Prefetch1, kAscr053Prefetch2,
                                           kAscr053Prefetch3, kAscr053Prefetch4, kAscr053Prefetch5,
                                           kAscr053Prefetch6, kAscr053Prefetch7}};

// The door compared is the one the player came in by, not the one ahead.
bool not_from_05b() { return g_AreaState.door != kDoorFrom05b; }

}  // namespace

void ascr_053_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_053_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_053_prefetch_2() { loader_next_area_read(kPrefetch2); }
void ascr_053_prefetch_3() { loader_next_area_read(kPrefetch3); }
void ascr_053_prefetch_4() { loader_next_area_read(kPrefetch4); }
void ascr_053_prefetch_5() { loader_next_area_read(kPrefetch5); }
void ascr_053_prefetch_6() { loader_next_area_read(kPrefetch6); }
void ascr_053_prefetch_7() { loader_next_area_read(kPrefetch7); }

void ascr_053_main() {
  if (g_AreaState.step != 0) {
    // Later steps only keep up the sounds that step 0 started. Both calls take the same table, so
    // a sound added to kSounds is started and kept alike.
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  // Set before the objects are placed: the row of object 0xb4 carries the same number 1241, so the
  // flag is already set when that row is used, on the first visit too.
  game_flag_set(kFlagVisited);
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  ascr_described_effects_spawn(kDescribedEffects);
  effect_set_preroll_steps(kPrerollSteps);
  // Done in step 0, so the group is hidden anew each time the room is set up.
  ascr_stage_group_show(kHiddenGroup, false);
  ascr_ambient_start(kSounds, std::size(kSounds));
  // Clears the bits of kSAModes1314 and leaves the other bits of the word as they were.
  state_word_a() &= ~kSAModes1314;
}

// Enemy set 3 has no counterpart, as its hook 6 is used only at 13. With door 2 and set 1 this
// answers 0, while the plain set 1 test of the row at 13 does not look at the door.
int32_t ascr_053_accept_not_door2_emset1() { return not_from_05b() && g_AreaState.emset == 1; }
int32_t ascr_053_accept_not_door2_emset2() { return not_from_05b() && g_AreaState.emset == 2; }
