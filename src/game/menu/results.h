#pragma once
// The results at the end of the game: the tally of five counters of the player characters into
// points, a rank, result pictures and badges and new unlocks, and the screen that shows its two
// pages and then announces each new unlock. The characters' records and the game's values come
// through ResultsLink, which the game layer installs.
#include <cstdint>

#include "game/menu/layout.h"

inline constexpr uint32_t kResultsCounters = 5;
inline constexpr uint32_t kResultsRowsA = 11, kResultsRowsB = 17;

struct ResultsRecord {
  uint32_t texture = 0;                        // console address: texture 0xFFFF13 of VRAM area 1
  uint32_t frame_texture = 0;                  // texture 14 of VRAM area 0
  uint32_t item_buffer = 0;                    // 64 KB of resident memory
  uint32_t picture_buffer = 0;                 // 128 KB of resident memory
  uint32_t columns[kResultsCounters][3] = {};  // characters 0 and 2, character 1, total
  uint32_t points[kResultsCounters] = {};
  uint32_t state = 0;
  uint32_t point_total = 0;
  uint32_t rank = 0;
  uint32_t countdown = 0;
  uint32_t new_unlocks = 0;  // bits 0-5 granted now; 0x100, 0x200 the costume comparison
  uint8_t line_alphas[6] = {};
  uint8_t current_line = 0;
  uint8_t announcement = 0;
  uint16_t item = 0;
};
extern ResultsRecord g_Results;

// The result layout tables: A on the tally page, B on the rank page.
extern LayoutRow20 g_ResultsRowsA[kResultsRowsA];
extern LayoutRow20 g_ResultsRowsB[kResultsRowsB];

struct ResultsLink {
  // A 32-bit word of a character's record (0 when there is none).
  uint32_t (*record_word)(int32_t character, uint32_t byte) = nullptr;
  uint8_t (*difficulty)() = nullptr;
  bool (*game_flag)(int32_t n) = nullptr;
  int32_t (*challenge)() = nullptr;
  uint32_t (*special_start)() = nullptr;
  uint8_t (*costume)(int32_t character) = nullptr;
  // The player's turn latch (23 after the run's turn into the locked step).
  uint16_t (*turn_latch)() = nullptr;
  void (*resource_reset)() = nullptr;
  int32_t (*item_picture_load_step)(int32_t kind, uint32_t buffer, int32_t start,
                                    int32_t by_file) = nullptr;
  int32_t (*item_picture_draw)(int32_t x, int32_t y, uint32_t depth, uint32_t colour) = nullptr;
  void (*item_picture_release)() = nullptr;
};
void results_link_install(const ResultsLink& link);
const ResultsLink& results_link();

void results_tally(ResultsRecord* r);
// 1 when the screen has finished, else 0.
int32_t results_screen(ResultsRecord* r);
void results_tally_draw(ResultsRecord* r);

// Language codes 2-7 print left-aligned and show no bonus picture.
bool results_left_aligned();
// Points of a counter's total by its threshold table; the rank of a point total.
uint32_t results_points(uint32_t counter, uint32_t total);
uint32_t results_rank(uint32_t point_total);
