// The in-game menu's run in mode 3, from the caller's opening to the frame it ends, and the
// changes it hands to the player on the way out.
#include "class/c_system.h"
#include "game/loader/loader.h"
#include "game/record/game_modes.h"
#include "ingame_world.h"

namespace {

using ingame_test::IngameWorld;

constexpr int32_t kModeInGameMenu = 3;

class IngameRun : public IngameWorld {
 protected:
  void TearDown() override {
    if (game_current_mode() != 0) game_end_mode();
    if (sys_arena_reserved()) sys_arena_release();
    for (int i = 0; i < 2; ++i) flip();
    IngameWorld::TearDown();
  }
  static void flip() {
    g_System.buffer_index ^= 1;
    sys_arena_select();
  }
  // One in-area frame of mode 3: the buffer flip, the loader, the menu.
  static int32_t frame() {
    flip();
    loader_service();
    return ingame_menu();
  }
  // Frames until the run reaches the step (false when it does not within 400 frames).
  static bool run_to_step(uint8_t step) {
    for (int i = 0; i < 400 && g_IngameMenu.step != step; ++i)
      if (frame() == 0) return false;
    return g_IngameMenu.step == step;
  }
  // The field's START: the mode, the menu's preparation, the arena.
  static void open_from_field() {
    ASSERT_EQ(game_request_mode(kModeInGameMenu), 1);
    ingame_menu_open_item(0, 0);
    sys_arena_reserve(0x30000);
  }
  // On the equipment page's list, the entry at `index` equipped through the question.
  static void equip(int32_t index) {
    IngameMenu& m = g_IngameMenu;
    const int32_t list = m.right_list ? kListEquipment : kListWeapons;
    ingame_cursor(m, list).index = int8_t(index);
    decide_and_confirm(kPageEquipAsk, 11);
    ASSERT_EQ(message(), 39);
    dismiss();
    input();
    ASSERT_EQ(m.page, kPageEquipment);
  }
};

TEST_F(IngameRun, ChosenWeaponEquipmentAndModeItemReachThePlayerOnlyAtClosingStep7) {
  hold(245, 0, 255);
  hold(250, 0, 1);
  hold(251, 0, 1);
  block()->weapon_kind = 7;
  block()->equip_slot = 0;  // item 250
  block()->weapon_change = 0;
  open_from_field();
  IngameMenu& m = g_IngameMenu;
  ASSERT_EQ(m.equipment, 250);
  ASSERT_TRUE(run_to_step(5));
  ASSERT_EQ(m.page, kPageTop);

  press(kGameRight);
  ASSERT_EQ(m.page, kPageEquipment);
  equip(0);
  repeat(kGameRight);
  ASSERT_EQ(m.right_list, 1);
  equip(1);
  EXPECT_EQ(m.weapon, item_equip_id(245));
  EXPECT_EQ(m.equipment, item_equip_id(251));
  m.mode_item = 2;  // as the mode-items page leaves it

  press(kGameStart);
  ASSERT_EQ(m.step, 6);
  while (m.step != 8) {
    EXPECT_EQ(block()->weapon_change & 1, 0) << int(m.step);
    EXPECT_EQ(pl_equip_item_id(&game_player()), 250);
    EXPECT_EQ(block()->mode, 0);
    ASSERT_EQ(frame(), 1);
  }
  EXPECT_EQ(block()->weapon_change & 1, 1);
  EXPECT_EQ(block()->pending_weapon_kind, item_equip_id(245));
  EXPECT_EQ(block()->pending_level, 16);
  EXPECT_EQ(block()->equip_slot, pl_equip_slot_of_item(item_equip_id(251)));
  EXPECT_EQ(block()->mode, 2);
}

TEST_F(IngameRun, TheRunEndsTheModeAndGivesBackWhatItTook) {
  state_word_0() &= ~0x40c00000u;  // no full-screen menu up, texture area 7 in the game's hands
  const uint32_t flags_before = state_word_0();
  open_from_field();
  EXPECT_TRUE(state_word_a() & 0x8000000);
  IngameMenu& m = g_IngameMenu;
  ASSERT_TRUE(run_to_step(5));
  EXPECT_NE(m.arena_base, 0u);
  EXPECT_TRUE(sound_manager().pause_flags & 1);
  press(kGameStart);
  int32_t frames = 0;
  while (frame() == 1 && frames < 400) ++frames;
  ASSERT_LT(frames, 400);
  EXPECT_EQ(game_current_mode(), 0);
  EXPECT_EQ(game_record().menu_lockout, 3);
  EXPECT_FALSE(state_word_a() & 0x8000000);
  EXPECT_EQ(state_word_0(), flags_before);
  EXPECT_EQ(sys_arena_reserved(), nullptr);
  EXPECT_FALSE(sound_manager().pause_flags & 1);
}

}  // namespace
