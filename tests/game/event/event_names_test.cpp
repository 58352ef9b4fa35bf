// Event names, the seen test and the area's block slots.
#include <functional>
#include <string>
#include "class/c_pause.h"

#include "emu/memory/memory_map.h"
#include "event_world.h"
#include "game/event/event_names.h"
#include "game/menu/save_load.h"

namespace eventtest {
namespace {

using NamesTest = EventWorld;

TEST(EventNames, BuiltFromKindAreaAndLetter) {
  struct Case {
    uint8_t kind;
    uint16_t area;
    uint8_t letter;
    const char* name;
  } cases[] = {{0, 0x102, 0, "E102A"},
               {1, 0x70c, 0, "T70CA"},
               {0, 0xd01, 2, "ED01C"},
               {3, 0xa05, 8, "TA05I"}};
  for (const Case& c : cases) {
    char out[6];
    event_name_build(c.kind, c.area, c.letter, out);
    EXPECT_STREQ(out, c.name);
  }
}

// A repeated name takes its first row; each range of rows has its flags.
TEST(EventNames, LookupTakesTheFirstRow) {
  struct Case {
    const char* name;
    uint16_t seen;
    uint16_t hold;
  } cases[] = {{"E102A", 256, 0}, {"E102C", 360, 0}, {"E102G", 361, 1}, {"T203A", 448, 0},
               {"T703A", 454, 1}, {"TD03A", 542, 0}, {"T80BA", 558, 0}, {"TD03B", 544, 0}};
  for (const Case& c : cases) {
    const EventNameRow* row = event_name_find(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->seen_flag, c.seen) << c.name;
    EXPECT_EQ(row->prefetch_hold, c.hold) << c.name;
  }
  EXPECT_EQ(event_name_find("E999Z"), nullptr);
  uint32_t holds = 0;
  for (const EventNameRow& r : EventNameTable) holds += r.prefetch_hold;
  EXPECT_EQ(holds, 56u);
}

// Seen means set in the copy taken at game start, not merely set now; a name not in the table
// is never seen.
TEST_F(NamesTest, SeenReadsTheEverSetCopy) {
  std::memcpy(progress().event_name, "E103A", 6);
  game_flag_set(257);
  EXPECT_EQ(event_seen(), 0);
  game_flag_take_ever_copy();
  EXPECT_NE(event_seen(), 0);
  std::memcpy(progress().event_name, "E999A", 6);
  std::memset(progress().ever_copy, 0xff, sizeof progress().ever_copy);
  EXPECT_EQ(event_seen(), 0);
}

// Bad blocks are refused at registration and keep their slot empty; a ninth block is not kept.
TEST_F(NamesTest, RegistrationChecksTheBlock) {
  auto set32 = [](Bytes& b, uint32_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> mutate;
    uint32_t size_cut;  // bytes taken off the size given
  } cases[] = {
      {"good", [](Bytes&) {}, 0},
      {"short header", [](Bytes& b) { b.resize(40); }, 0},
      {"actor list past the end", [&](Bytes& b) { set32(b, 0, uint32_t(b.size())); }, 0},
      {"script past the end", [&](Bytes& b) { set32(b, 4, uint32_t(b.size()) + 9); }, 0},
      {"filter list without its end", [&](Bytes& b) { set32(b, 36, uint32_t(b.size()) - 2); }, 0},
      {"light list past the end", [&](Bytes& b) { set32(b, 32, uint32_t(b.size()) - 20); }, 0},
      {"size larger than the chunk's", [](Bytes&) {}, 0},
  };
  uint32_t letter = 0;
  for (const Case& c : cases) {
    fixture::EventBlockSpec s;
    s.actors = {{1, 2, 1, 0, 0}};
    Bytes b = fixture::event_block(s);
    c.mutate(b);
    uint32_t at = place(b);
    uint32_t size = uint32_t(b.size()) - c.size_cut;
    if (std::string(c.what) == "size larger than the chunk's") {
      // A chunk at the end of a region that claims bytes past it.
      at = emu::kMainStackBase + emu::kMainStackSize - uint32_t(b.size());
      std::memcpy(emu::to_ptr<uint8_t>(at), b.data(), b.size());
      size += 64;
    }
    event_add_e_block(at, size);
    EXPECT_EQ(progress().e_blocks[letter] != 0, letter == 0) << c.what;
    ++letter;
  }
  const Bytes good = fixture::event_block({});
  event_add_e_block(place(good), uint32_t(good.size()));
  EXPECT_EQ(progress().e_block_count, 8);
  const uint32_t eighth = progress().e_blocks[7];
  EXPECT_NE(eighth, 0u);
  event_add_e_block(place(good), uint32_t(good.size()));
  EXPECT_EQ(progress().e_block_count, 8);
  EXPECT_EQ(progress().e_blocks[7], eighth);
}

}  // namespace
}  // namespace eventtest
