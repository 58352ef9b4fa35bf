// The event's full-screen fills and letterbox bars: 32-byte sprite packets in the 2D list of
// ordering-table layer 15, one set per frame buffer.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/event/event_player.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"

namespace {

constexpr uint32_t kFlagBlackFill = 128;
constexpr uint32_t kFlagGreyFill = 137;
constexpr uint32_t kFlagLetterbox = 0;
constexpr uint32_t kBlack = 0x80000000u;
constexpr uint32_t kGrey = 0x80a0a0a0u;
constexpr uint32_t kFront = 0xfffb;
constexpr uint32_t kBehind = 0xfffe;
constexpr uint32_t kLayer15Bucket = 7;
constexpr uint32_t kPrim = 0x181b2046u;
constexpr uint32_t kScreenX = 0x7000;
constexpr uint32_t kScreenY = 0x7900;
constexpr uint32_t kWidth = 0x2000;
// 7168 / 224 = 32 units per line.
constexpr uint32_t kLine = 0x1c00 / 224;  // one of the 224 lines
constexpr uint32_t kBarLines = 24;
// 200 + 24 = 224, so the bottom bar ends on the last line.
constexpr uint32_t kBottomBarLine = 200;
constexpr uint32_t kBarAlpha = 128;
constexpr uint16_t kSpecialFrom = 5000, kSpecialTo = 5100;

enum : uint32_t { kBlackFill, kGreyFill, kTopBar, kBottomBar, kPacketsPerBuffer };

struct Packets {
  FadePacket p[2][kPacketsPerBuffer];
};
Packets* g_packets = nullptr;
uint32_t g_generation = 0;

FadePacket* packet(uint32_t n) {
  // The packets are allocated on first use and again whenever the console memory's generation
  // changes, since the old pointer belongs to the earlier one.
  if (!g_packets || g_generation != emu::console_static_generation()) {
    g_packets = emu::console_static<Packets>(1);
    g_generation = emu::console_static_generation();
  }
  return g_packets ? &g_packets->p[g_System.buffer_index & 1][n] : nullptr;
}

// Fills slot n of the current buffer and links it into the overlay list. A slot can serve one draw
// per frame, as a second would overwrite the packet already linked. The bottom bar starts at
// 0x7900 + 200 * 32 = 0x9200 and is 24 * 32 = 0x300 high.
void draw(uint32_t n, uint32_t colour, uint32_t depth, uint32_t line, uint32_t lines) {
  FadePacket* p = packet(n);
  if (!p) return;
  *p = FadePacket{0x80000000u,
                  kPrim,
                  colour,
                  colour & 0xff000000u,
                  (kScreenY + line * kLine) << 16 | kScreenX,
                  depth,
                  lines * kLine << 16 | kWidth,
                  depth};
  prim_list_insert(&g_PrimLists[kPrimListOverlay], p, kLayer15Bucket);
}

// Events whose bars lie behind their own fills.
bool bars_behind(const ProgressRecord& p) {
  // Comparing six characters takes in the terminator of these five-letter names, so a longer name
  // with the same start does not match.
  static constexpr const char* kNames[] = {"E71BA", "E910A", "E102B", "E102E", "E713B"};
  if (p.event_kind != 0) return false;
  for (const char* n : kNames)
    if (std::strncmp(p.event_name, n, 6) == 0) return true;
  // This event qualifies only from frame 5000 to 5100, both included.
  return std::strncmp(p.event_name, "ED01C", 6) == 0 && p.event_frame >= kSpecialFrom &&
         p.event_frame <= kSpecialTo;
}

}  // namespace

void event_screen_fills_draw() {
  // The two fills use separate slots, so both can be drawn in one frame.
  if (game_flag_test(kFlagBlackFill)) draw(kBlackFill, kBlack, kFront, 0, 224);
  if (game_flag_test(kFlagGreyFill)) draw(kGreyFill, kGrey, kBehind, 0, 224);
}

void event_letterbox_draw() {
  if (!game_flag_test(kFlagLetterbox)) return;
  // Bars normally share the black fill's depth; for the listed events they take the grey fill's.
  const uint32_t depth = bars_behind(progress()) ? kBehind : kFront;
  const uint32_t colour = kBarAlpha << 24;
  draw(kTopBar, colour, depth, 0, kBarLines);
  draw(kBottomBar, colour, depth, kBottomBarLine, kBarLines);
}
