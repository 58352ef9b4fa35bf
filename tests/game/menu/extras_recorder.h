#pragma once
// The extras screens' and the warp record's links with recorders in their place: sounds, music,
// message windows, game flags and the player side of the warp are noted or answered from the
// record below; fades only set the title recorder's frames left, which a test counts down.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/menu/extras_link.h"
#include "game/menu/warp_link.h"
#include "title_recorder.h"

namespace test {

struct ExtrasCalls {
  std::vector<uint32_t> sounds;
  std::vector<std::array<int32_t, 3>> music;
  std::vector<int32_t> messages, messages_bank2;
  bool window_open = false;
  int32_t choice = 0;
  std::set<int32_t> flags;
  // The warp's player side.
  int32_t character = 0;
  WarpPlayerValues player;
  std::map<int32_t, int32_t> items;  // character 0's counts by kind
  std::vector<std::pair<int32_t, uint32_t>> restored;
  std::vector<int32_t> equip_selects;
  int32_t equip_refreshes = 0;
  std::vector<std::pair<int32_t, int32_t>> weapon_changes;
  std::vector<int16_t> gauges;
  int32_t item_screen_begins = 0;
  std::vector<std::array<int32_t, 3>> item_screens;
  int32_t item_screen_frames = 1;  // calls until the item-get screen reports done
};

inline ExtrasCalls& extras_calls() {
  static ExtrasCalls calls;
  return calls;
}

inline ExtrasLink recording_extras_link() {
  ExtrasLink l;
  l.sound = [](uint32_t id) { extras_calls().sounds.push_back(id); };
  l.music = [](uint32_t c, int32_t v, int32_t f) {
    extras_calls().music.push_back({int32_t(c), v, f});
  };
  l.message_open = [](int32_t m, uint32_t) {
    extras_calls().messages.push_back(m);
    extras_calls().window_open = true;
  };
  l.message_open_bank2 = [](int32_t m, uint32_t) {
    extras_calls().messages_bank2.push_back(m);
    extras_calls().window_open = true;
  };
  l.message_active = [] { return extras_calls().window_open ? 1 : 0; };
  l.message_choice = [] { return extras_calls().choice; };
  l.game_flag = [](int32_t n) { return extras_calls().flags.count(n) != 0; };
  return l;
}

inline WarpLink recording_warp_link() {
  WarpLink l;
  l.character = [] { return extras_calls().character; };
  l.player_values = [](WarpPlayerValues* v) { *v = extras_calls().player; };
  l.player_restore = [](int32_t hp, uint32_t stock) {
    extras_calls().restored.push_back({hp, stock});
  };
  l.weapon_kind = [] { return int32_t(extras_calls().player.weapon); };
  l.gauge_set = [](int16_t g) { extras_calls().gauges.push_back(g); };
  l.equip_select = [](int32_t item) { extras_calls().equip_selects.push_back(item); };
  l.equip_refresh = [] { ++extras_calls().equip_refreshes; };
  l.weapon_change_request = [](int32_t kind, int32_t level) {
    extras_calls().weapon_changes.push_back({kind, level});
  };
  l.item_count = [](int32_t character, int32_t kind) {
    if (character != 0) return 0;
    auto it = extras_calls().items.find(kind);
    return it == extras_calls().items.end() ? 0 : it->second;
  };
  l.item_count_set = [](int32_t kind, int32_t character, int32_t count) {
    if (character == 0) extras_calls().items[kind] = count;
  };
  l.item_get_screen_begin = [] { ++extras_calls().item_screen_begins; };
  l.item_get_screen = [](int32_t character, int32_t kind, int32_t count) {
    extras_calls().item_screens.push_back({character, kind, count});
    return int32_t(extras_calls().item_screens.size()) >= extras_calls().item_screen_frames ? 1 : 0;
  };
  l.fade_in = [](uint32_t n) { title_calls().fade_left = n; };
  l.fade_out = [](uint32_t n) { title_calls().fade_left = n; };
  l.fade_frames_left = [] { return title_calls().fade_left; };
  return l;
}

// Installs the recorders for a test's life and puts the program's links back after it.
class RecordedLinks {
 public:
  RecordedLinks() : extras_(extras_link()), warp_(warp_link()), title_(title_link()) {
    extras_calls() = ExtrasCalls{};
    title_calls() = TitleCalls{};
    extras_link_install(recording_extras_link());
    warp_link_install(recording_warp_link());
    title_link_install(recording_title_link(title_));
  }
  ~RecordedLinks() {
    extras_link_install(extras_);
    warp_link_install(warp_);
    title_link_install(title_);
  }
  // One frame passes for the fade.
  static void frame_passes() {
    if (title_calls().fade_left > 0) --title_calls().fade_left;
  }

 private:
  ExtrasLink extras_;
  WarpLink warp_;
  TitleLink title_;
};

}  // namespace test
