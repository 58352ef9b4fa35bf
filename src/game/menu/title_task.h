#pragma once
// The title task: the root task between the boot (or the end of a game) and the game proper. It
// loads the title pictures, plays the logo movie, runs the title menu, the idle demo and the
// extras screen, and finally becomes the game's main loop. Its working record lives for the life
// of the task; every title and extras routine takes it by pointer.
#include <cstdint>

#include "game/loader/link_file.h"

struct TextureRecord;

inline constexpr int kTitleChunks = 32;

// Title states.
enum TitleState : uint8_t {
  kTitleSetup = 0,
  kTitleMenu = 1,
  kTitleDemo = 2,
  kTitleExtras = 3,
  kTitleLeave = 4,
  kTitleLogo = 5,
};

struct TitleRecord {
  uint8_t running = 0;
  uint8_t state = 0;
  uint8_t step = 0;
  uint8_t reserved0[2] = {};
  uint8_t blink_phase = 0;
  int8_t cursor = 0;
  uint8_t last_entry = 0;
  TextureRecord* title_set = nullptr;
  uint32_t resident_top = 0;
  uint8_t hold_count = 0;
  int16_t start_alpha = 0;
  int16_t band_alpha = 0;
  int16_t entries_alpha = 0;
  uint32_t timer = 0;
  uint32_t timer_limit = 0;
  int16_t bar_level = 0;
  int8_t bar_step = 0;
  uint8_t extras_state = 0;
  uint8_t reserved1 = 0;
  uint8_t opt_special = 0;
  int8_t extras_result = 0;
  uint8_t reserved2 = 0;
  int32_t extras_row = 0;
  int32_t opt_costume0 = 0;
  int32_t opt_costume1 = 0;
  int32_t opt_costume2 = 0;
  int32_t opt_difficulty = 0;
  int32_t wobble = 0;
  int32_t wobble_step = 0;
  uint8_t glow_level = 0;
  int8_t glow_step = 0;
  uint8_t badge_alpha = 0;
  int8_t badge_step = 0;
  uint8_t screen_state = 0, screen_step = 0, screen_choice = 0, screen_choice2 = 0;
  uint8_t screen_alpha = 0, show_choices = 0, show_a = 0, show_b = 0;
  uint8_t screen_mode = 0, new_record = 0;
  // The ranking rows not yet shown, and the highlighted row (5: none).
  uint8_t ranking_hidden = 0, ranking_highlight = 0;
  TextureRecord* extras_set = nullptr;
  TextureRecord* screen_set_a = nullptr;
  TextureRecord* screen_set_b = nullptr;
  uint32_t chunk_addr[kTitleChunks] = {};  // console addresses, in load order
  uint8_t cancelled = 0;
};

// The chunk tables of the last title or extras data file: the count (the chunks recorded), the
// sizes in load order and the record's address table the addresses go to.
struct TitleChunkTables {
  uint8_t count = 0;
  uint32_t size[kTitleChunks] = {};
  uint32_t* address = nullptr;
  bool reported_full = false;
};
extern TitleChunkTables g_TitleChunks;
// Set when something the profile keeps changed on the title screens.
extern uint8_t g_TitleSaveNeeded;

inline constexpr const char* kTitleModule = "title";
inline constexpr int kTitleLineChunksFull = 90;

// One pass of the task loop: the current state's handler.
void title_pass(TitleRecord* t);
void title_setup(TitleRecord* t);
void title_play_logo(TitleRecord* t);
void title_menu(TitleRecord* t);
// The loader's callbacks for title data: the chunk goes to resident memory as the resource
// manager places it, its address and size recorded in the chunk tables.
uint32_t title_chunk_alloc(uint32_t size, ResourceChunkHeader* header);
int32_t title_chunk_register(uint32_t address, ResourceChunkHeader* header);
// The new-game options between the unlock record and the title record.
void extras_options_load(TitleRecord* t);
void extras_options_store(TitleRecord* t);
void extras_return_to_title(TitleRecord* t);
// The extras data file of the current language.
int32_t title_extras_file();
