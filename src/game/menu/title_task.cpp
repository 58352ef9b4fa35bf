/*
 * Runs the title as a state machine inside one task: title_task keeps the TitleRecord on its own
 * stack and calls title_pass once per turn until a handler clears running. Setup takes three steps
 * (reset, request the data file, wait for it), then goes to the logo movie, or to the extras
 * screen when an extra mode has just ended; the logo and the demo both lead to the menu. Handlers
 * hand over by writing state and step, so both must suit the next handler. While the file loads,
 * the loader's callbacks fill g_TitleChunks, which points into the record.
 */
#include "game/menu/title_task.h"

#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/vertex/vertex_manager.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/title_link.h"
#include "game/sound/sound_manager.h"
#include "game/stage/background.h"

TitleChunkTables g_TitleChunks;
uint8_t g_TitleSaveNeeded = 0;

namespace {

constexpr uint32_t kFlagLoadedGame = 0x8, kFlagExtraMode = 0x1000, kFlagSaveToContinue = 0x8000;
constexpr uint32_t kFlagBeforeMovies = 0x40000;
constexpr uint32_t kStateAExtrasScreen = 0x8000;  // of state word A

constexpr uint32_t kTitleTop = 0xc52800, kMovieTop = 0xd52800;
constexpr int32_t kTitleFile = 6;  // "Etc\title_j.ldt"
constexpr uint32_t kTitleArea = 1, kTitleSet = 0x1000c;
constexpr int32_t kListenerOrigin = 2;
constexpr int32_t kDemoMovie = 0, kLogoMovie = 19;
constexpr uint8_t kExtrasMenuRow = 0;
constexpr uint32_t kUnlockRankingRow = 0x40000000;  // of unlock word 1

// The files read ahead while the title runs; entry 8 becomes the language's extras file.
constexpr int kExtrasEntry = 8;
// The 0 at index 8 only holds the place that setup_finish fills in its own copy. Adding or
// removing an entry before it means changing kExtrasEntry too.
constexpr int32_t kPrefetchList[] = {995, 1186, 1187, 996, 5, 997, 998, 876, 0, -1};

// Extras files by language code 1-10 (code 2 is never produced).
constexpr int32_t kExtrasFiles[] = {1274, 999, 999, 1001, 1000, 1003, 1002, 1275, 1256, 1257};

// costume0 is stored as 0, 3 or 2 and chosen as the index into these.
constexpr uint8_t kCostume0Stored[] = {0, 3, 2};

enum NewGameOption { kCostume0, kCostume1, kCostume2, kDifficulty, kSpecialStart };

// The extras row that the extra mode which just ended returns to.
int32_t extras_row_after(uint8_t start_request) {
  // Request 4 returns to row 2 only while its unlock bit is set, and to row 0 otherwise. A value
  // without a case, 0 included, also gives row 0.
  switch (start_request) {
    case 2:
      return 3;
    case 3:
      return 1;
    case 4:
      return (g_Settings.unlock & kUnlockRankingRow) ? 2 : 0;
    case 5:
      return 4;
    default:
      return kExtrasMenuRow;
  }
}

void setup_begin(TitleRecord* t) {
  t->step = 0;
  t->blink_phase = 0;
  t->cursor = 0;
  t->title_set = nullptr;
  t->start_alpha = t->band_alpha = t->entries_alpha = t->bar_level = 0;
  t->last_entry = 4;
  state_word_0() &= ~(kFlagLoadedGame | kFlagSaveToContinue);
  // The flag is still set from extras_options_load when an extra mode ends. The new-game options
  // are then left alone, so that setup_finish can load them into the record again. start_kind has
  // to be read here, before it is zeroed below.
  if (state_word_0() & kFlagExtraMode) {
    t->cursor = 3;
    t->extras_row = extras_row_after(g_Settings.start_kind);
  } else {
    uint8_t* o = g_Settings.new_game_options;
    o[kCostume0] = o[kCostume1] = o[kCostume2] = 0;
    o[kDifficulty] = 1;
    o[kSpecialStart] = 0;
    g_TitleSaveNeeded = 0;
  }
  sys_set_resident_top(kTitleTop);
  g_Settings.start_kind = 0;
  g_Settings.special_mode = 0;
  loader_cache_reset();
  loader_prefetch_disable();
  t->step = 1;
}

void setup_request(TitleRecord* t) {
  // Step 1 repeats on each pass until the prefetch is idle; only then is the texture area released
  // and reset.
  if (loader_prefetch_busy()) return;
  vram_area_release(kTitleArea);
  vram_area_reset(kTitleArea);
  // The callbacks append at count and write through address, so both are set before the request.
  // The address table lies in the record on title_task's stack and is good only as long as that
  // task runs.
  g_TitleChunks.count = 0;
  g_TitleChunks.address = t->chunk_addr;
  if (title_link().res_reset) title_link().res_reset();
  loader_request(kTitleFile, title_chunk_register, title_chunk_alloc);
  se_set_listener(kListenerOrigin);
  t->step = 2;
}

void setup_finish(TitleRecord* t) {
  if (loader_busy()) return;
  loader_prefetch_enable();
  int32_t list[sizeof kPrefetchList / sizeof kPrefetchList[0]];
  for (size_t i = 0; i < sizeof list / sizeof list[0]; ++i) list[i] = kPrefetchList[i];
  list[kExtrasEntry] = title_extras_file();
  loader_next_area_read(list);
  t->title_set = vram_find_texture(kTitleArea, kTitleSet);
  // Taken once the load is over, so it marks the end of the title data. play_movie and
  // extras_return_to_title go back to this top.
  t->resident_top = g_System.resident_top;
  t->step = 0;
  if (state_word_0() & kFlagExtraMode) {
    extras_options_load(t);
    t->state = kTitleExtras;
  } else {
    t->state = kTitleLogo;
  }
}

// Both title movies play in the memory above the title data.
void play_movie(TitleRecord* t, int32_t movie) {
  sys_set_resident_top(t->resident_top);
  state_word_0() |= kFlagBeforeMovies;
  sys_set_resident_top(kMovieTop);
  if (title_link().movie_play) title_link().movie_play(movie);
}

void title_demo(TitleRecord* t) {
  play_movie(t, kDemoMovie);
  t->state = kTitleMenu;
  t->step = 0;
}

void title_leave(TitleRecord* t) {
  if (t->title_set) {
    vram_area_release(kTitleArea);
    vram_area_reset(kTitleArea);
  }
  g_Settings.game_over_count = 0;
  // Ends the loop in title_task after this pass, which then moves on to the game.
  t->running = 0;
}

}  // namespace

int32_t title_extras_file() {
  // Codes start at 1, so code 4 reads index 3 and gives file 1001. Code 0 or a code above 10 falls
  // back to index 2, file 999.
  const uint8_t code = g_System.language_code;
  return code >= 1 && code <= 10 ? kExtrasFiles[code - 1] : kExtrasFiles[2];
}

void title_setup(TitleRecord* t) {
  switch (t->step) {
    case 0:
      setup_begin(t);
      break;
    case 1:
      setup_request(t);
      break;
    default:
      setup_finish(t);
      break;
  }
}

void title_play_logo(TitleRecord* t) {
  play_movie(t, kLogoMovie);
  task_sleep(1);
  t->state = kTitleMenu;
  t->step = 0;
}

void title_pass(TitleRecord* t) {
  switch (t->state) {
    case kTitleSetup:
      title_setup(t);
      break;
    case kTitleMenu:
      title_menu(t);
      break;
    case kTitleDemo:
      title_demo(t);
      break;
    case kTitleExtras:
      extras_screen(t);
      break;
    case kTitleLeave:
      title_leave(t);
      break;
    case kTitleLogo:
      title_play_logo(t);
      break;
    default:
      DbgReportOnce(kTitleModule, __LINE__);  // no such state: leave for the game
      t->state = kTitleLeave;
      break;
  }
}

void title_task(void*) {
  TitleRecord t;
  t.running = 1;
  t.state = kTitleSetup;
  t.step = 0;
  VtxResetAll();
  while (t.running == 1) {
    title_pass(&t);
    task_sleep(1);
  }
  if (TaskEntry game = title_link().game_main_loop) task_exec(game);
  // Without a game to become, the task stays on its slot.
  DbgReportOnce(kTitleModule, __LINE__);
  for (;;) task_sleep(1);
}

uint32_t title_chunk_alloc(uint32_t size, ResourceChunkHeader* header) {
  TitleChunkTables& c = g_TitleChunks;
  // A file of more chunks than the tables hold still loads whole; the rest go unrecorded.
  if (c.count < kTitleChunks) {
    // The top is read before the allocator runs, so the entry holds the place where this chunk is
    // to start. The size at the same index belongs to it.
    if (c.address) c.address[c.count] = g_System.resident_top;
    c.size[c.count] = size;
    ++c.count;
  } else if (!c.reported_full) {
    // setup_request does not clear this, so a later overfull file is not reported again.
    c.reported_full = true;
    DbgReportError(kTitleModule, kTitleLineChunksFull);
  }
  LoaderAllocFn alloc = title_link().res_alloc_resident;
  return alloc ? alloc(size, header) : kLoaderSkipBit;
}

int32_t title_chunk_register(uint32_t address, ResourceChunkHeader* header) {
  // A zero address registers nothing and returns 0. Other addresses return 1, even when no
  // register function is linked.
  if (address == 0) return 0;
  if (LoaderRegisterFn reg = title_link().res_register_resident) reg(address, header);
  return 1;
}

void extras_options_load(TitleRecord* t) {
  const uint8_t* o = g_Settings.new_game_options;
  t->extras_state = 0;
  t->opt_costume0 = 0;
  // Turns the stored value back into its index: 3 becomes choice 1 and 2 becomes choice 2. A value
  // not in the table, such as 1, leaves choice 0.
  for (int32_t i = 0; i < 3; ++i)
    if (o[kCostume0] == kCostume0Stored[i]) t->opt_costume0 = i;
  t->opt_costume1 = o[kCostume1];
  t->opt_costume2 = o[kCostume2];
  t->opt_special = o[kSpecialStart];
  t->opt_difficulty = o[kDifficulty];
  t->cancelled = 0;
  t->badge_alpha = 0;
  t->badge_step = 1;
  // Stays set if an extra mode starts from here, which is how the next setup_begin knows to come
  // back to the extras. extras_return_to_title clears it.
  state_word_0() |= kFlagExtraMode;
}

void extras_options_store(TitleRecord* t) {
  uint8_t* o = g_Settings.new_game_options;
  const int32_t c0 = t->opt_costume0;
  // The reverse of the search in extras_options_load: choice 1 is stored as 3. An index outside 0
  // to 2 is stored as choice 0.
  o[kCostume0] = kCostume0Stored[c0 >= 0 && c0 < 3 ? c0 : 0];
  o[kCostume1] = uint8_t(t->opt_costume1);
  o[kCostume2] = uint8_t(t->opt_costume2);
  o[kDifficulty] = uint8_t(t->opt_difficulty);
  o[kSpecialStart] = t->opt_special;
}

void extras_return_to_title(TitleRecord* t) {
  // After a cancel the settings keep their earlier options, and the mark is cleared so that the
  // next return stores again.
  if (t->cancelled == 0)
    extras_options_store(t);
  else
    t->cancelled = 0;
  bg_disable();
  sys_set_resident_top(t->resident_top);
  // Left set, this flag would send the next title setup to the extras instead of the logo.
  state_word_0() &= ~kFlagExtraMode;
  state_word_a() &= ~kStateAExtrasScreen;
  t->bar_level = 128;
  t->bar_step = 0;
}
