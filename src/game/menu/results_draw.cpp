// The tally page's lines and the result layout tables.
#include "class/c_system.h"
#include "game/menu/results.h"
#include "game/menu/svld_screen.h"
#include "game/menu/text_system.h"

namespace {

constexpr uint16_t kRowDepth = 0xFFF8;

// Every row starts switched off; results_tally sets the active field of the rows it wants shown.
constexpr LayoutRow20 row(uint16_t x, int16_t y, int16_t u, int16_t v, uint16_t w, uint16_t h) {
  return {0, 0, kRowDepth, x, y, u, v, w, h, 0, 0};
}

// Positions of a line's three columns: first column, character 1, total.
struct LinePlace {
  int16_t x[3], y[3];
};
// The first index is 1 for the left-aligned languages, else 0. Character 1 and the total share an
// x, with the total 28 units higher.
constexpr LinePlace kLines[2][kResultsCounters] = {
    {{{118, 343, 343}, {95, 95, 67}},
     {{101, 329, 329}, {164, 164, 136}},
     {{101, 329, 329}, {233, 233, 205}},
     {{101, 329, 329}, {302, 302, 274}},
     {{101, 329, 329}, {371, 371, 343}}},
    {{{174, 403, 403}, {95, 95, 67}},
     {{117, 345, 345}, {164, 164, 136}},
     {{117, 345, 345}, {233, 233, 205}},
     {{117, 345, 345}, {302, 302, 274}},
     {{117, 345, 345}, {371, 371, 343}}},
};
// The minutes of the play-time line beside its hours, languages other than 2-7.
constexpr int16_t kMinutesX[3] = {195, 424, 424};

// These are counts at 60 per second: 60 * 60 * 60 = 216000 for an hour.
constexpr uint32_t kFramesPerHour = 216000, kFramesPerMinute = 3600;
constexpr uint8_t kLineStep = 3, kLineFull = 128;

void print_line(const ResultsRecord* r, uint32_t line) {
  const bool left = results_left_aligned();
  const LinePlace& p = kLines[left ? 1 : 0][line];
  const int32_t alpha = r->line_alphas[line];
  for (uint32_t c = 0; c < 3; ++c) {
    const uint32_t v = r->columns[line][c];
    if (line != 0) {
      moji_print(g_TextSystem, p.x[c], p.y[c], 0, alpha, 16, 20, "%8d", int32_t(v));
      continue;
    }
    const int32_t hours = int32_t(v / kFramesPerHour), minutes = int32_t(v / kFramesPerMinute % 60);
    if (left) {
      moji_print(g_TextSystem, p.x[c], p.y[c], 0, alpha, 16, 20, "%02d\x81\x46%02d", hours,
                 minutes);
    } else {
      moji_print(g_TextSystem, p.x[c], p.y[c], 0, alpha, 16, 20, "%02d", hours);
      moji_print(g_TextSystem, kMinutesX[c], p.y[c], 0, alpha, 16, 20, "%02d", minutes);
    }
  }
}

}  // namespace

// Row 0 the perfect picture, 1-5 the ranks, 6-10 the bonus pictures; B adds the six badges.
LayoutRow20 g_ResultsRowsA[kResultsRowsA] = {
    row(96, 100, 0, 0, 320, 128),     row(176, 120, 0, 128, 160, 96),
    row(176, 120, 160, 128, 160, 96), row(176, 120, 320, 128, 160, 96),
    row(176, 120, 0, 224, 160, 96),   row(176, 120, 160, 224, 160, 96),
    row(352, 20, 320, 0, 128, 64),    row(352, 20, 320, 64, 128, 64),
    row(352, 20, 448, 0, 128, 64),    row(352, 20, 448, 64, 128, 64),
    row(352, 20, 320, 224, 128, 64),
};
// The first eleven rows keep table A's order, because show_row uses one row number for both
// tables. The perfect and rank pictures sit 60 units higher here.
LayoutRow20 g_ResultsRowsB[kResultsRowsB] = {
    row(96, 40, 0, 0, 320, 128),      row(176, 60, 0, 128, 160, 96),
    row(176, 60, 160, 128, 160, 96),  row(176, 60, 320, 128, 160, 96),
    row(176, 60, 0, 224, 160, 96),    row(176, 60, 160, 224, 160, 96),
    row(352, 20, 320, 0, 128, 64),    row(352, 20, 320, 64, 128, 64),
    row(352, 20, 448, 0, 128, 64),    row(352, 20, 448, 64, 128, 64),
    row(352, 20, 320, 224, 128, 64),  row(24, 250, 0, 320, 152, 56),
    row(180, 250, 152, 320, 152, 56), row(336, 250, 304, 320, 152, 56),
    row(24, 316, 0, 376, 152, 56),    row(180, 316, 152, 376, 152, 56),
    row(336, 316, 304, 376, 152, 56),
};

// Each call fades in the current line by one step and redraws those already reached, so the speed
// depends on one call per frame. results_tally must have zeroed line_alphas and current_line
// first.
void results_tally_draw(ResultsRecord* r) {
  if (r->current_line < kResultsCounters) {
    uint8_t& a = r->line_alphas[r->current_line];
    // Alpha is 0 just on a line's first step, so the sound plays once per line.
    if (a == 0) svld_sound(0x0600030F);
    // The clamp ends the fade on exactly 128: 42 steps reach 126, and the 43rd would give 129.
    a = uint8_t(a + kLineStep >= kLineFull ? kLineFull : a + kLineStep);
    if (a >= kLineFull) ++r->current_line;
  }
  // Once current_line is 5 the count stays at 5, which keeps print_line inside its tables.
  const uint32_t shown = r->current_line < kResultsCounters ? r->current_line + 1u : 5u;
  for (uint32_t line = 0; line < shown; ++line) print_line(r, line);
  layout_draw_sprites20(r->texture, kResultsRowsA, g_ResultsRowsA, 0x00808080, 0xFFFD);
}
