#pragma once
// The in-game menu over the started program: an inventory written entry by entry, the
// program's own player, a secondary message bank whose group 2 holds plain messages, scripted
// pad words, and readers of the sounds requested and the message window opened.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "fixtures/message_bank_builder.h"
#include "game/flow/item_inventory.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "program_startup.h"

namespace ingame_test {

struct Pads {
  uint32_t pressed = 0, repeat = 0, held = 0, raw_pressed = 0, raw_held = 0;
};

class IngameWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    DbgReportOnceForgetAll();
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    CharacterObject& p = game_player();
    p.kind = 0;
    p.hp_max = 1000;
    p.hp = 1000;
    block()->weapon_kind = 0;
    block()->mode = 0;
    block()->equip_slot = 255;
    block()->point_balance = 0;
    block()->points_earned = 0;
    state_word_a() = 0;
    pause_source_clear(kPauseM, 0xffffffffu);
    g_System.language_code = 3;
    install_messages();
    moji_msg_close(1);
    set_pads({});
    clear_sounds();
  }
  void TearDown() override {
    set_pads({});
    moji_msg_close(1);
    pause_source_clear(kPauseM, 0xffffffffu);
    state_word_a() = 0;
  }

  static CharacterBlock* block() { return pl_block_of(&game_player()); }

  // An entry held by the character (shared kinds: flag 0x2000 and slot 0).
  static void hold(int32_t kind, int32_t character, uint8_t count, uint16_t flags = 0) {
    ItemEntry& e = g_ItemInventory.entries[kind];
    e.kind = uint16_t(kind);
    e.flags = uint16_t(e.flags | flags);
    if (flags & kItemShared) {
      e.count[0] = count;
    } else {
      e.flags = uint16_t(e.flags | (1u << character));
      e.count[character] = count;
    }
  }

  static void set_pads(const Pads& p) {
    PadInput& v = g_Pad.views[0];
    v.game_pressed = p.pressed;
    v.game_repeat = p.repeat;
    v.game_held = p.held;
    v.pressed = p.raw_pressed;
    v.buttons = p.raw_held;
  }
  // One frame of the page logic with these pad words.
  static void input(const Pads& p = {}) {
    set_pads(p);
    ingame_menu_input();
    set_pads({});
  }
  static void press(uint32_t game_pressed) { input({.pressed = game_pressed}); }
  static void repeat(uint32_t game_repeat) { input({.repeat = game_repeat}); }

  // The menu opened normally and put on the top page, as the run's opening leaves it.
  static IngameMenu& open_on_top() {
    ingame_menu_open_item(0, 0);
    IngameMenu& m = g_IngameMenu;
    m.page = kPageTop;
    m.view = 1;
    m.step = 5;
    return m;
  }

  static void clear_sounds() { sound_manager().request_count = 0; }
  static std::vector<uint32_t> sounds() {
    const SoundManager& s = sound_manager();
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < s.request_count; ++i) out.push_back(s.requests[i].id);
    return out;
  }
  static bool played(uint32_t id) {
    for (uint32_t s : sounds())
      if (s == id) return true;
    return false;
  }

  // The open window's message of group 2 of the secondary bank, -1 when none is open.
  static int32_t message() {
    const TextSystem& ts = g_TextSystem;
    return ts.busy && ts.open_group == 2 ? ts.message_number : -1;
  }
  // The player's answer to the open question: line 1 or 2, or 0 to cancel.
  static void answer(int32_t line) {
    MessageWindow& w = *g_TextSystem.window;
    w.flags |= msgflag::kAnswered | (line == 0 ? msgflag::kCancelled : 0);
    w.answer = uint8_t(line > 0 ? line - 1 : 0);
  }
  // Decides on the entry under the cursor and answers line 1 to the question the page asks.
  static void decide_and_confirm(uint8_t page, int32_t question) {
    press(kGameConfirm);
    ASSERT_EQ(g_IngameMenu.page, page);
    input();
    ASSERT_EQ(message(), question);
    answer(1);
    input();
  }
  // The player dismisses the window.
  static void dismiss() { moji_msg_close(0); }

 private:
  // Groups 0-2 of the secondary bank; group 2 holds 80 one-glyph messages.
  static void install_messages() {
    std::vector<fixture::Bytes> plain(80, fixture::Bytes{0x10});
    const fixture::Bytes bank = fixture::message_bank({{{0x10}}, {{0x10}}, plain});
    static uint8_t* at = nullptr;
    static uint32_t generation = 0;
    if (!at || generation != emu::console_static_generation()) {
      at = static_cast<uint8_t*>(emu::console_static_bytes(0x1000, 16));
      generation = emu::console_static_generation();
    }
    ASSERT_LE(bank.size(), 0x1000u);
    std::memcpy(at, bank.data(), bank.size());
    moji_set_secondary_bank(emu::to_addr(at), uint32_t(bank.size()));
  }
};

}  // namespace ingame_test
