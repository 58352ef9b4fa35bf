// The console copies of the scripts' constant tables: a game that has visited many areas has
// handed over hundreds of tables (trigger lists, controller lists, exit hooks, views), and the
// next area's must still get its copy, or it would register no triggers at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "emu/memory/console_memory.h"
#include "game/area/ascr_setup.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kTables = 1000;
uint32_t g_tables[kTables][4];

TEST(AscrConsoleCopies, EveryTableGetsItsOwnCopyHoweverManyCameBefore) {
  ASSERT_TRUE(test::program_startup().started);
  std::set<uint32_t> addrs;
  uint32_t first = 0;
  for (uint32_t i = 0; i < kTables; ++i) {
    SCOPED_TRACE(i);
    for (uint32_t w = 0; w < 4; ++w) g_tables[i][w] = i * 4 + w + 1;
    const uint32_t addr = ascr_console_table(g_tables[i]);
    ASSERT_NE(addr, 0u);
    EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(addr), g_tables[i], sizeof g_tables[i]), 0);
    EXPECT_TRUE(addrs.insert(addr).second);
    if (i == 0) first = addr;
  }
  EXPECT_EQ(ascr_console_table(g_tables[0]), first);  // a table copied again keeps its copy
}

}  // namespace
