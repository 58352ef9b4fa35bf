// Area 0x05A: the room of the stage's pick-ups, the fade-out sequences and the way up to area
// 0x073, which opens once game flags 2608 and 3072 are both set.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagRescued = 383, kFlagOpened = 2608, kFlagAnswered = 3072;
constexpr uint32_t kFlagWayUp = 3198, kFlagNoted = 1500;
constexpr int32_t kItemHolder = 3;
constexpr uint8_t kGlintStyle = 0x20;
// The glint's point belongs to the room's data, which gives none here: it stands at the origin.
constexpr Vec4 kGlintAt = {0, 0, 0, 1};

constexpr AreaEntryPoint kEntries[] = {{800, 1000, 1000, 1024}, {955, 1000, 730, 0}};

constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x9b, 0, 0, 1, {}, 318, 1540, 1100, 790}, {-1}};

// The two type 11 records are identical, so only their acceptance forms tell them apart. One needs
// flag 9 clear and the other needs it set, so the same flag state can never satisfy both.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x059, 2}, 0, 1, 0},
    {3, {2200, 0, 151, 1}, 0, 0, kAscrAccept05aPickup151},
    {3, {2304, 0, 403, 1}, 0, 0, kAscrAccept05aPickup403},
    {18, {2, kFlagAnswered}, 0, 8, kAscrAccept05aQuestion},
    {1, {0x073, 2}, 0, 0, kAscrAccept05aExit073},
    {8, {0, 403, 0x0003, 0x0a30, 0, 0}, 0, 5, kAscrAccept05aItemCheck},
    {19, {1500, 0}, 0, 0, kAscrAccept05aFlag1500},
    {11, {2, 0}, 0, 0, kAscrAccept05aFadeIn},
    {11, {2, 0}, 0, 0, kAscrAccept05aFadeOut},
    {3, {2324, 0, 400, 1}, 0, 0, kAscrAccept05aPickup400},
    {13, {0, 0}, 0, 6, kAscrAcceptEmset1},
    {13, {1, 0}, 0, 6, kAscrAcceptEmset2},
    {13, {3, 0}, 0, 6, kAscrAcceptEmset3},
    {13, {2, 0}, 0, 7, 0},
    {-1},
};

constexpr AreaAmbientSound kSounds[] = {{0x1a06080f, 0, false, {}}};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {
    454,  799, 1210, 756,
    1209, 481, -1};  // Area/area059.ldt, Enemy/em01.ldt, Enemy/em00.ldt, Enemy/em11.ldt,
                     // Enemy/em07.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {
    454, 760, 541, 756,
    481, -1};  // Area/area059.ldt, Enemy/em28.ldt, Enemy/em33.ldt, Enemy/em11.ldt, Area/areaset.dat
constexpr int32_t kPrefetch2[] = {744, 866, 481,
                                  -1};  // Area/area073.ldt, Enemy/em13.ldt, Area/areaset.dat
constexpr int32_t kPrefetch3[] = {
    454, 413, 541, 756,
    481, -1};  // Area/area059.ldt, Enemy/em10.ldt, Enemy/em33.ldt, Enemy/em11.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {
    {kAscr05aPrefetch0, kAscr05aPrefetch1, kAscr05aPrefetch2, kAscr05aPrefetch3}};

bool flag(uint32_t n) { return game_flag_test(n); }
// A count of zero or below means the item is missing, so !lacks(n) means at least one is held.
bool lacks(int32_t item) { return item_count(kItemHolder, item) <= 0; }

}  // namespace

void ascr_05a_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_05a_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_05a_prefetch_2() { loader_next_area_read(kPrefetch2); }
void ascr_05a_prefetch_3() { loader_next_area_read(kPrefetch3); }

void ascr_05a_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    // Tested on every call after set-up, so the flag follows as soon as 2608 is set while 383 is
    // still clear. Setting it again changes nothing, and nothing here clears it.
    if (flag(kFlagOpened) && !flag(kFlagRescued)) game_flag_set(kFlagWayUp);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  ascr_ambient_start(kSounds, std::size(kSounds));
  // Decided once, at set-up: if flag 383 is set later in the visit, this code does not take the
  // glint away.
  if (!flag(kFlagRescued)) fx11_spawn_glint(&kGlintAt, kGlintStyle);
}

int32_t ascr_05a_accept_pickup151() { return flag(1423) && lacks(151); }
int32_t ascr_05a_accept_pickup403() { return !flag(kFlagOpened) && flag(1433) && lacks(403); }
int32_t ascr_05a_accept_question() {
  return flag(kFlagOpened) && !flag(kFlagAnswered) && flag(kFlagRescued);
}
// Both flags are checked before emset is written, so a refused exit leaves the enemy set as it
// was.
int32_t ascr_05a_accept_exit073() {
  if (!flag(kFlagOpened) || !flag(kFlagAnswered)) return 0;
  g_AreaState.emset = 2;
  return 1;
}
// Counterpart of ascr_05a_accept_pickup403: while flag 2608 is clear and 1433 is set, a missing
// item 403 allows the pick-up and a held one allows this check.
int32_t ascr_05a_accept_item_check() { return !flag(kFlagOpened) && !lacks(403); }
// Only reads flag 1500; it goes on accepting until that flag is set elsewhere.
int32_t ascr_05a_accept_flag1500() { return flag(kFlagOpened) && !flag(kFlagNoted); }
// Flag 9 is set on acceptance and also blocks it, so a second call is refused until
// ascr_05a_accept_fade_out clears the flag. Area 0x054 asks its question only while flag 9 is set,
// and the flag 1497 it sets after an answer closes this form for good unless 1497 is cleared.
int32_t ascr_05a_accept_fade_in() {
  if (!flag(2578) || flag(9) || flag(1497) || !lacks(400)) return 0;
  game_flag_set(9);
  g_AreaState.emset = 2;
  return 1;
}
// Needs flag 9 set and then clears it, undoing the mark left by ascr_05a_accept_fade_in. That form
// can accept again afterwards if its other conditions still hold.
int32_t ascr_05a_accept_fade_out() {
  if (!flag(1498) || !flag(9) || flag(2573) || !lacks(400)) return 0;
  game_flag_clear(9);
  return 1;
}
// Selects enemy set 3, which ascr_accept_emset3 tests. Nothing here latches, so it accepts on each
// call until item 400 is held or one of the three flags changes.
int32_t ascr_05a_accept_pickup400() {
  if (flag(2573) || flag(469) || !flag(1499) || !lacks(400)) return 0;
  g_AreaState.emset = 3;
  return 1;
}
