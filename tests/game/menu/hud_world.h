#pragma once
// The HUD as the program starts it, over the program's own player: a test sets the player's
// values, runs frames of hud_frame_reset / hud_update / hud_draw and reads the packets of the
// 2D list's buckets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "program_startup.h"

namespace hud_test {

inline uint32_t word(const uint8_t* p, int at) {
  uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

class HudWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    DbgReportOnceForgetAll();
    g_System.state_b = 0;
    g_System.freeze[0] = 0;
    CharacterObject& p = game_player();
    p.kind = 0;
    p.hp_max = 1000;
    p.hp = 1000;
    CharacterBlock* b = block();
    b->player_flags = 0;
    b->weapon_type = 0;
    b->gauge = 0;
    b->gauge_max = 1280;
    b->stock = 2;
    b->point_balance = 0;
    b->special_gauge = b->special_gauge_max = 0;
    game_record().flag_word = 0;
    hud_init();
    new_frame();
  }
  static CharacterBlock* block() { return pl_block_of(&game_player()); }
  static void new_frame() {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  }
  // One in-area frame's HUD work on a fresh arena and list.
  static void frame() {
    new_frame();
    hud_frame_reset();
    hud_update(0);
    hud_draw(0);
  }
  // The bucket's records from its head, as linked (the last inserted first).
  static std::vector<const uint8_t*> bucket(uint32_t n) {
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    std::vector<const uint8_t*> out;
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link & 0x7fffffff);
      out.push_back(r);
      link = word(r, 0) & 0x7fffffff;
    }
    return out;
  }
  static std::vector<const uint8_t*> of_kind(uint32_t n, uint32_t kind) {
    std::vector<const uint8_t*> out;
    for (const uint8_t* r : bucket(n))
      if (prim_kind(word(r, 4)) == kind) out.push_back(r);
    return out;
  }
  // The sprites of a bucket in a colour (red in the low byte).
  static std::vector<const uint8_t*> sprites_in(uint32_t colour, uint32_t n = 5) {
    std::vector<const uint8_t*> out;
    for (const uint8_t* r : of_kind(n, 8))
      if ((word(r, 8) & 0xffffff) == colour) out.push_back(r);
    return out;
  }
  // Those of bucket 5 in a colour whose top edge is at screen y.
  static std::vector<const uint8_t*> sprites_in_at(uint32_t colour, int32_t y) {
    std::vector<const uint8_t*> out;
    for (const uint8_t* r : sprites_in(colour))
      if (screen_y(r) == y) out.push_back(r);
    return out;
  }
  static uint32_t width(const uint8_t* sprite) { return (word(sprite, 40) & 0xffff) / 16; }
  static uint32_t height(const uint8_t* sprite) { return (word(sprite, 40) >> 16) / 16; }
  static int32_t screen_x(const uint8_t* sprite) {
    return int32_t(word(sprite, 32) & 0xffff) / 16 - 1792;
  }
  static int32_t screen_y(const uint8_t* sprite) {
    return int32_t(word(sprite, 32) >> 16) / 8 - 3872;
  }
};

}  // namespace hud_test
