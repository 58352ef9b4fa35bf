// The in-game menu's list texts: the marks at a weapons row's right by the entry's kind, level
// and count, found in the print queue as the printer itself queues them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "game/menu/ingame_menu_draw.h"
#include "game/menu/text_system.h"
#include "ingame_world.h"

namespace {

class IngameTexts : public ingame_test::IngameWorld {
 protected:
  // The print queue's bytes that `print` adds.
  static std::vector<uint8_t> queued(const std::function<void()>& print) {
    // Rewinding the write position makes the returned range hold just what print adds. Zeroing the
    // queue keeps bytes the printer may skip from differing between two captures.
    TextSystem& ts = g_TextSystem;
    ts.queue_write = ts.print_queue;
    std::memset(ts.print_queue, 0, sizeof ts.print_queue);
    print();
    return {ts.print_queue, ts.queue_write};
  }
  static bool contains(const std::vector<uint8_t>& all, const std::vector<uint8_t>& part) {
    // std::search finds an empty range at once, so without this check a mark that queued nothing
    // would count as present.
    return !part.empty() &&
           std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
  }
};

TEST_F(IngameTexts, WeaponRowsShowTheirLevelAndCountMarks) {
  constexpr int32_t kUpgradeable = 241, kAlwaysFull = 244, kCounted = 276;
  struct Case {
    const char* what;
    int32_t kind;
    uint8_t level, count;
    int32_t dx;
    const char* format;  // nullptr: no mark
    int32_t value;
  };
  // An upgradeable kind shows its level plus one, so level 1 prints 2, and level 2 gets the same
  // mark as a kind that is always full. Level 255 gets none.
  const Case cases[] = {
      {"level 1 shows 2", kUpgradeable, 1, 0, 150, "\xe3\xa3%d", 2},
      {"level 2 is full", kUpgradeable, 2, 0, 148, "\xfa\x63\xe8\x95", 0},
      {"not held shows nothing", kUpgradeable, 255, 0, 148, nullptr, 0},
      {"always full", kAlwaysFull, 0, 0, 148, "\xfa\x63\xe8\x95", 0},
      {"unlimited", kCounted, 0, 255, 140, "\x81\x7e\xe4\xdb\x92\x95", 0},
      {"count 5", kCounted, 0, 5, 140, "\x81\x7e%d", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    // A count of 0 in the table means the case does not depend on it; the kind is still held once.
    hold(c.kind, 0, c.count ? c.count : 1);
    IngameMenu& m = open_on_top();
    m.preview = 0;
    m.right_list = 0;
    m.counter = 0;
    // The row is written over what the opening built, so the kind, the level and a list length of
    // 1 are exactly the case's. Level slot 0 belongs to kind 241.
    m.weapons[0] = uint16_t(c.kind);
    m.cursors[kListWeapons][0] = ListCursor{0, 0, 0, 1};
    m.upgrade_levels[0] = c.level;
    const LayoutRow& row = g_IngameMenuLayout.frames8[0];
    const std::vector<uint8_t> all = queued([] { menu_list_texts(); });
    const int32_t size = c.dx == 140 ? 16 : 20;
    // All four formats are tried at all three offsets, twelve checks a case. Just the expected
    // pair may be found, so a wrong, misplaced or additional mark fails as well.
    for (const char* format :
         {"\xe3\xa3%d", "\xfa\x63\xe8\x95", "\x81\x7e\xe4\xdb\x92\x95", "\x81\x7e%d"}) {
      const bool wanted = c.format && std::strcmp(format, c.format) == 0;
      for (int32_t dx : {140, 148, 150}) {
        // The expected bytes come from the printer itself, with the same position and size. This
        // capture overwrites the queue, which is why the list's own output was copied into all
        // beforehand.
        const std::vector<uint8_t> mark = queued([&] {
          moji_print(g_TextSystem, row.x + dx, row.y + 4, 0, 128, dx == 140 ? 16 : 20, 20, format,
                     c.value);
        });
        EXPECT_EQ(contains(all, mark), wanted && dx == c.dx && size == (dx == 140 ? 16 : 20))
            << format << " at +" << dx;
      }
    }
  }
}

}  // namespace
