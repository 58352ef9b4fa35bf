#pragma once
// The special area on the started program with its links recorded: sounds, music, windows, the
// enemy list (a list of kinds the test sets), the group spawns and the player's values. Texts
// come from a made main bank whose string n is the one glyph n, so a test can tell them apart
// in the print queue.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "../menu/extras_recorder.h"
#include "../menu/menu_frame_fixture.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "fixtures/message_bank_builder.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/special/spawn_queue.h"
#include "game/special/special_area.h"
#include "game/special/special_link.h"
#include "game/stage/area_state.h"

namespace special_test {

struct Calls {
  std::vector<uint32_t> sounds;
  std::vector<std::pair<uint32_t, int32_t>> stops;
  std::vector<int32_t> music_files;
  std::vector<int32_t> messages;
  bool window_open = false;
  int32_t choice = 0;
  std::vector<uint8_t> enemies;  // the live enemies' kinds, in list order
  // Each spawn: the area's enemy set and the count asked for; answers come from `made`.
  std::vector<std::pair<int32_t, int32_t>> spawns;
  std::vector<int32_t> made;  // answers in turn, then 0
  int32_t hp = 100;
  int32_t gauge = 77;
  std::vector<int32_t> stage_values;
  std::vector<int32_t> white_fades;
};

inline Calls& calls() {
  static Calls c;
  return c;
}

inline SpecialLink recording_link() {
  SpecialLink l;
  l.sound = [](uint32_t id) { calls().sounds.push_back(id); };
  l.sound_stop = [](uint32_t id, int32_t tag) { calls().stops.push_back({id, tag}); };
  l.music = [](uint32_t, int32_t, int32_t file) { calls().music_files.push_back(file); };
  l.message_open = [](int32_t m) {
    calls().messages.push_back(m);
    calls().window_open = true;
  };
  l.message_active = [] { return calls().window_open ? 1 : 0; };
  l.message_choice = [] { return calls().choice; };
  l.enemy_kinds = [](uint8_t* kinds, uint32_t max) {
    const std::vector<uint8_t>& e = calls().enemies;
    for (uint32_t i = 0; kinds && i < max && i < e.size(); ++i) kinds[i] = e[i];
    return uint32_t(e.size());
  };
  l.spawn_group = [](int32_t count) {
    Calls& c = calls();
    c.spawns.push_back({g_AreaState.emset, count});
    if (c.made.empty()) return 0;
    const int32_t n = c.made.front();
    c.made.erase(c.made.begin());
    return n;
  };
  l.player_hp = [] { return calls().hp; };
  l.player_gauge = [] { return calls().gauge; };
  l.player_stage_values = [](int32_t extra) { calls().stage_values.push_back(extra); };
  l.fade_out_white = [](uint32_t n) { calls().white_fades.push_back(int32_t(n)); };
  return l;
}

// One record of the print queue: where, how and which glyphs.
struct Printed {
  int32_t x, y, colour, alpha;
  std::vector<uint8_t> glyphs;
  bool has(uint8_t glyph) const {
    for (uint8_t g : glyphs)
      if (g == glyph) return true;
    return false;
  }
};

class SpecialWorld : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    DbgReportOnceForgetAll();
    links_.emplace();
    saved_link_ = special_link();
    calls() = Calls{};
    special_link_install(recording_link());
    saved_ = g_WarpRecord;
    area_ = g_AreaState;
    word0_ = state_word_0();
    word_a_ = state_word_a();
    state_word_0() &= ~kExtraMode;
    g_WarpRecord = WarpRecord{};
    WarpRecord& w = g_WarpRecord;
    w.glyph_width = 20;
    w.progress_bits = bits_;
    w.target_area = kWarpArea;
    std::vector<fixture::Bytes> group;
    for (int n = 0; n < 140; ++n) group.push_back({uint8_t(n == 0 ? 1 : n)});
    bank_ = fixture::message_bank({group});
    bank_at_ = emu::console_static<uint8_t>(uint32_t(bank_.size()));
    std::memcpy(bank_at_, bank_.data(), bank_.size());
    moji_set_message_bank(emu::to_addr(bank_at_), uint32_t(bank_.size()));
    game_end_mode();
  }
  void TearDown() override {
    g_Pad.views[0].game_pressed = g_Pad.views[0].game_repeat = 0;
    pause_source_clear(kPauseM, 0xffffffffu);
    g_WarpRecord = saved_;
    g_AreaState = area_;
    state_word_0() = word0_;
    state_word_a() = word_a_;
    special_link_install(saved_link_);
    links_.reset();
    moji_init();
    MenuFrame::TearDown();
  }
  static void press(uint32_t pressed, uint32_t repeat = 0) {
    g_Pad.views[0].game_pressed = pressed;
    g_Pad.views[0].game_repeat = repeat;
  }
  // The next frame: the fade moves on, the pad is let go and the print queue emptied.
  static void next_frame() {
    test::RecordedLinks::frame_passes();
    press(0);
    begin_frame();
    g_TextSystem.queue_write = g_TextSystem.print_queue;
  }
  static std::vector<Printed> printed() {
    std::vector<Printed> out;
    const TextSystem& ts = g_TextSystem;
    const uint8_t* at = ts.print_queue;
    while (at && at + 16 < ts.queue_write) {
      const uint32_t pos = w32(at, 0);
      Printed p{int32_t(pos & 0xfff),
                int32_t((pos >> 12) & 0xfff),
                int32_t((pos >> 24) & 15),
                int32_t(w32(at, 4) & 0xff),
                {}};
      const uint8_t* g = at + 16;
      while (g < ts.queue_write && *g != 0) p.glyphs.push_back(*g++);
      out.push_back(p);
      at = at + ((g - at + 5) & ~3);
    }
    return out;
  }
  // The printed record holding glyph n (string n of the bank); null when none.
  static std::optional<Printed> printed_string(uint8_t n) {
    for (const Printed& p : printed())
      if (p.has(n)) return p;
    return std::nullopt;
  }

  static constexpr uint32_t kExtraMode = 0x1000;
  uint32_t bits_[2] = {};

 private:
  std::optional<test::RecordedLinks> links_;
  SpecialLink saved_link_;
  WarpRecord saved_;
  AreaState area_;
  uint32_t word0_ = 0, word_a_ = 0;
  fixture::Bytes bank_;
  uint8_t* bank_at_ = nullptr;
};

}  // namespace special_test
