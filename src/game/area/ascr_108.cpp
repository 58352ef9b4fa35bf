// Area 0x108: a movie junction. Entered by door n it plays that door's movie once, after a cut
// to black (white for door 6), and passes on to the next area; a movie already seen in an
// earlier game may be skipped.
#include "class/c_pause.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage1.h"
#include "game/flow/fade.h"
#include "game/flow/flow_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{}};
constexpr AreaObjectRecord kObjects[] = {{-1}};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x103, 0}, 0, 0, kAccept108Movie1},
    {1, {0x506, 1}, 0, 0, kAccept108Movie2},
    {1, {0x91a, 0}, 0, 0, kAccept108Movie3},
    {1, {0xa00, 0}, 0, 0, kAccept108Movie4},
    {1, {0xc0d, 0}, 0, 0, kAccept108Movie5},
    {1, {0x108, 2}, 0, 0, kAccept108Movie6},
    {-1},
};

// The next areas' files, ended by -1.
AreaFileList g_prefetch1({"Area\\area103.ldt", "Npc\\npc20.ldt", "Npc\\npc1c00.ldt",
                          "Event\\event103.lev"});
AreaFileList g_prefetch2({"Area\\area506.ldt", "Enemy\\em07.ldt", "Enemy\\em00.ldt",
                          "Pld\\pl0100.ldt", "Pld\\kt0100.ldt"});
AreaFileList g_prefetch3({"Area\\area91a.ldt", "Npc\\npc0b.ldt", "Event\\event91a.lev"});
AreaFileList g_prefetch4({"Area\\areaA00.ldt", "Sb\\sb00.ldt", "Npc\\npc22.ldt",
                          "Weapon\\wp0e02.ldt", "Npc\\npc0b.ldt", "Event\\eventa00.lev"});
AreaFileList g_prefetch5({"Area\\areac0d.ldt", "Enemy\\em21.ldt", "Enemy\\em24.ldt",
                          "Npc\\npc08.ldt"});

constexpr uint32_t kVariantFlag = 295, kVariantSeenFlag = 301;
constexpr int32_t kVariantMovieFirst = 7, kVariantMovies = 12;
constexpr uint32_t kMovieWatched = 0x1;  // the game record's flag word: a junction movie played

struct DoorMovie {
  uint8_t door;
  uint32_t flag;
};
constexpr DoorMovie kDoors[] = {{1, 433}, {2, 434}, {3, 435},
                                {4, 436}, {5, 437}, {6, kVariantFlag}};

// The next area's files of doors 1-5; door 6 prefetches nothing.
const int32_t* prefetch_of(uint8_t door) {
  switch (door) {
    case 1:
      return g_prefetch1.ids();
    case 2:
      return g_prefetch2.ids();
    case 3:
      return g_prefetch3.ids();
    case 4:
      return g_prefetch4.ids();
    case 5:
      return g_prefetch5.ids();
    default:
      return nullptr;
  }
}

AscrMoviePlay g_play = movie_play;

// Door n (1-6); the movie's number for doors 1-5 is the door's.
int32_t accept(uint32_t n) {
  const DoorMovie& d = kDoors[n - 1];
  if (g_AreaState.door != d.door || game_flag_test(d.flag)) return 0;
  if (game_flag_seen(d.flag)) state_word_0() |= kS0MovieSkippable;
  const uint32_t shade = d.door == 6 ? 255 : 0;
  fade_out(0, shade, shade, shade, -1);
  if (const int32_t* files = prefetch_of(d.door)) loader_next_area_read(files);
  g_play(d.door == 6 ? ascr_108_variant_movie() : int32_t(n));
  game_flag_set(d.flag);
  if (d.door == 6) game_flag_set(kVariantSeenFlag);
  game_record().flag_word |= kMovieWatched;
  return 1;
}

}  // namespace

void ascr_108_set_movie_player(AscrMoviePlay play) { g_play = play ? play : movie_play; }

int32_t ascr_108_variant_movie() {
  const uint8_t* costume = game_record().options;
  int32_t index = 0;
  if (costume[0] == 2) index = 1;
  if (costume[0] == 3) index = 2;
  if (costume[1] == 1) index += 3;
  if (costume[2] == 1) index += 6;
  return index < kVariantMovies ? kVariantMovieFirst + index : kVariantMovieFirst;
}

int32_t ascr_108_accept_movie1() { return accept(1); }
int32_t ascr_108_accept_movie2() { return accept(2); }
int32_t ascr_108_accept_movie3() { return accept(3); }
int32_t ascr_108_accept_movie4() { return accept(4); }
int32_t ascr_108_accept_movie5() { return accept(5); }
int32_t ascr_108_accept_movie6() { return accept(6); }

void ascr_108_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  // Every door stands the player at the zero entry.
  area_place_player(&kEntries[0]);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
