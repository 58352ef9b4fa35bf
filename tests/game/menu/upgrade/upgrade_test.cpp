// The upgrade screen on the started program with its link recorded: the character's records
// are made here (three weapons and a character record), the window and sounds are noted.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../menu_frame_fixture.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/menu/upgrade_layout.h"
#include "game/menu/upgrade_screen.h"

namespace {

constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kUp = 0x4, kDown = 0x8;
constexpr uint32_t kSoundChoose = 0x200030f, kSoundRefused = 0x300030f;
constexpr int32_t kChoosing = 4;

struct Records {
  std::map<int32_t, int32_t> items;  // character 0's counts by item kind
  std::array<std::array<uint8_t, 80>, 3> weapons{};
  bool weapon_missing[3] = {};
  std::array<uint8_t, 936> character{};
  int32_t stock = 0;
  int32_t current_weapon = 0;
  int32_t difficulty = 0;
  std::vector<uint32_t> sounds;
  std::vector<std::pair<int32_t, int32_t>> messages;  // message, spliced item
  bool window_open = false;
  std::vector<int32_t> weapon_applies, switches, equips;
  std::vector<std::string> loads_started;  // picture files whose loading started
};
Records& rec() {
  static Records r;
  return r;
}

UpgradeLink recording_link() {
  UpgradeLink l;
  l.character = [] { return 0; };
  l.difficulty = [] { return rec().difficulty; };
  l.item_count = [](int32_t character, int32_t kind) {
    auto it = rec().items.find(kind);
    return character == 0 && it != rec().items.end() ? it->second : 0;
  };
  l.equip_id = [](int32_t kind) { return kind; };  // items 241-243 are the weapons
  l.weapon_info = [](int32_t, int32_t id) -> uint8_t* {
    const int32_t i = id - 241;
    if (i < 0 || i > 2 || rec().weapon_missing[i]) return nullptr;
    return rec().weapons[size_t(i)].data();
  };
  l.character_record = [](int32_t) { return rec().character.data(); };
  l.current_weapon = [] { return rec().current_weapon; };
  l.stock = [] { return rec().stock; };
  l.stock_set = [](int32_t s) { rec().stock = s; };
  l.sound = [](uint32_t id) { rec().sounds.push_back(id); };
  l.message_open = [](int32_t m, uint32_t, int32_t item) {
    rec().messages.push_back({m, item});
    rec().window_open = true;
  };
  l.message_close = [] { rec().window_open = false; };
  l.message_active = [] { return rec().window_open ? 1 : 0; };
  l.weapon_apply = [](int32_t id) { rec().weapon_applies.push_back(id); };
  l.character_switch = [](int32_t level) { rec().switches.push_back(level); };
  l.weapon_equip = [](int32_t level) { rec().equips.push_back(level); };
  l.picture_load_step = [](const char* file, uint32_t, int32_t start) {
    if (start) rec().loads_started.push_back(file ? file : "");
    return 0;
  };
  return l;
}

int32_t read32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void write32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

class Upgrade : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    DbgReportOnceForgetAll();
    saved_ = upgrade_link();
    rec() = Records{};
    upgrade_link_install(recording_link());
    upgrade_layout_reset();
    // Character 0 holds the three weapons at level 0 and both abilities at level 0.
    for (int32_t item : {241, 242, 243, 304, 308}) rec().items[item] = 1;
    rec().character[30] = 1;
  }
  void TearDown() override {
    g_Pad.views[0].game_pressed = g_Pad.views[0].game_held = g_Pad.views[0].game_repeat = 0;
    pause_source_clear(kPauseM, 0xffffffffu);
    upgrade_link_install(saved_);
    MenuFrame::TearDown();
  }
  // The screen in its choosing state after set-up.
  UpgradeScreen& choosing() {
    upgrade_screen_init(&s_);
    s_.state = kChoosing;
    return s_;
  }
  // One frame of the screen with these buttons held and newly pressed.
  void frame(uint32_t held = 0, uint32_t pressed = 0, uint32_t repeat = 0) {
    begin_frame();
    g_Pad.views[0].game_held = held;
    g_Pad.views[0].game_pressed = pressed;
    g_Pad.views[0].game_repeat = repeat;
    upgrade_screen(&s_);
  }
  uint8_t* experience(int32_t kind) { return rec().weapons[size_t(kind)].data() + 12; }

  UpgradeScreen s_;
  UpgradeLink saved_;
};

TEST_F(Upgrade, WithoutEnoughStockTheWindowSays59AndConfirmIsRefused) {
  rec().stock = 9;
  choosing();
  frame();
  ASSERT_FALSE(rec().messages.empty());
  EXPECT_EQ(rec().messages.back().first, 59);
  frame(kConfirm, kConfirm);
  EXPECT_EQ(rec().sounds.back(), kSoundRefused);
  EXPECT_EQ(rec().stock, 9);
  EXPECT_EQ(read32(experience(0)), 0);
}

TEST_F(Upgrade, AKindAtLevel2OpensMessage61AndTakesNoStock) {
  rec().stock = 500;
  rec().weapons[0][6] = 2;
  choosing();
  frame(kConfirm, kConfirm);
  ASSERT_FALSE(rec().messages.empty());
  EXPECT_EQ(rec().messages.back(), (std::pair<int32_t, int32_t>{61, 241}));
  EXPECT_EQ(rec().sounds.back(), kSoundChoose);
  EXPECT_EQ(rec().stock, 500);
  EXPECT_EQ(s_.menu_state, 2);
}

TEST_F(Upgrade, APourThatReachesOrPassesTheThresholdRaisesTheLevel) {
  // Character 0 at difficulty 2: kind 2 needs 7000 for level 1.
  struct Case {
    int32_t before, after;
    uint8_t level;
  };
  for (const Case c : {Case{6980, 6990, 0}, Case{6990, 0, 1}, Case{6995, 0, 1}}) {
    SCOPED_TRACE(c.before);
    rec().weapons[2][6] = 0;
    rec().difficulty = 2;
    rec().stock = 100;
    write32(experience(2), c.before);
    choosing();
    frame(0, 0, kDown);
    frame(0, 0, kDown);
    ASSERT_EQ(s_.selected, 2);
    frame(kConfirm, kConfirm);
    EXPECT_EQ(read32(experience(2)), c.after);
    EXPECT_EQ(rec().weapons[2][6], c.level);
    EXPECT_EQ(s_.levels[2], c.level);
    EXPECT_EQ(rec().stock, 90);
  }
}

// The screen opens on the selected kind's picture at its level: its loading starts on the
// first frame of choosing.
TEST_F(Upgrade, TheScreenLoadsTheSelectedKindsPictureWhenChoosingBegins) {
  rec().weapons[0][6] = 1;
  sys_arena_reserve(0x30000);  // as the mode that opens the screen does
  upgrade_screen_init(&s_);
  for (int32_t i = 0; i < 300 && s_.state != kChoosing; ++i) frame();
  ASSERT_EQ(s_.state, kChoosing);
  EXPECT_TRUE(rec().loads_started.empty());
  frame();
  EXPECT_EQ(rec().loads_started,
            std::vector<std::string>{upgrade_picture_name(upgrade_picture(0, 0, 1))});
  sys_arena_release();
}

// A level-up fades the kind's picture out by 8 a frame while the flash rises by 4; the new
// level's picture starts loading as soon as the old one is gone, before the flash peaks.
TEST_F(Upgrade, ALevelUpLoadsTheNewPictureOnceTheOldHasFadedOut) {
  rec().stock = 100;
  write32(experience(0), 4990);  // character 0, difficulty 0: kind 0 needs 5000
  choosing();
  frame(kConfirm, kConfirm);
  ASSERT_EQ(s_.levels[0], 1);
  rec().loads_started.clear();
  int32_t frames = 0;
  while (rec().loads_started.empty() && frames++ < 100) frame();
  EXPECT_EQ(rec().loads_started,
            std::vector<std::string>{upgrade_picture_name(upgrade_picture(0, 0, 1))});
  EXPECT_EQ(s_.picture_alpha, 0);
  EXPECT_EQ(s_.level_up_step, 2);  // the flash still rises
  EXPECT_EQ(frames, 17);           // 16 frames of fading out; the load starts on the next
}

TEST_F(Upgrade, OnlyALevelUpOfTheCurrentWeaponChangesTheWeaponOnLeaving) {
  for (const int32_t current : {242, 241}) {
    SCOPED_TRACE(current);
    rec().weapon_applies.clear();
    rec().weapons[0][6] = 0;
    rec().current_weapon = current;
    rec().stock = 100;
    write32(experience(0), 4990);  // character 0, difficulty 0: kind 0 needs 5000
    choosing();
    frame(kConfirm, kConfirm);
    ASSERT_EQ(s_.levels[0], 1);
    for (int i = 0; i < 400 && s_.state == kChoosing; ++i) {
      rec().window_open = false;
      const bool idle = s_.menu_state == 0 && s_.input_delay == 0 && s_.level_up_step == 0;
      frame(0, idle ? kCancel : 0);
    }
    ASSERT_EQ(s_.state, 5);
    for (int i = 0; i < 30 && s_.state == 5; ++i) frame();
    EXPECT_EQ(rec().weapon_applies,
              current == 241 ? std::vector<int32_t>{241} : std::vector<int32_t>{});
  }
}

TEST_F(Upgrade, KindsNotHeldOrWithASavedLevelOutOfRangeAreSkipped) {
  rec().items.erase(304);          // kind 3 not held
  rec().character[30] = 0;         // kind 4's level would be -1
  rec().weapon_missing[1] = true;  // kind 1 has no weapon record
  EXPECT_EQ(upgrade_level(0, 1), -1);
  EXPECT_EQ(upgrade_level(0, 4), -1);
  choosing();
  EXPECT_EQ(s_.selected, 0);
  frame(0, 0, kUp);
  EXPECT_EQ(s_.selected, 0) << "up from the first held kind";
  frame(0, 0, kDown);
  EXPECT_EQ(s_.selected, 2) << "kind 1 is skipped";
  frame(0, 0, kDown);
  EXPECT_EQ(s_.selected, 2) << "kinds 3 and 4 are skipped";
  const UpgradeLayout& l = upgrade_layout();
  EXPECT_EQ(l.unheld[1].active, 1);
  EXPECT_EQ(l.unheld[4].active, 1);
  EXPECT_EQ(l.gauges[0][4].active, 0);
}

TEST_F(Upgrade, TheKindGaugesShowTheExperienceTowardTheNextLevel) {
  rec().weapons[0][6] = 0;
  write32(experience(0), 2500);  // of 5000
  rec().weapons[1][6] = 2;
  write32(experience(1), 12345);
  rec().stock = 1500;
  choosing();
  frame();
  const UpgradeLayout& l = upgrade_layout();
  EXPECT_EQ(l.gauges[0][0].width, 76);
  EXPECT_EQ(l.gauges[0][1].width, kUpgradeGaugeFull) << "level 2 is full";
  EXPECT_EQ(l.gauges[0][kUpgradeStockGauge].width, 128);
  EXPECT_EQ(l.pips[3 * 1 + 2].active, 1);
}

}  // namespace
