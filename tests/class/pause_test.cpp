#include <gtest/gtest.h>

#include <cstring>

#include "class/c_pause.h"

namespace {

struct PauseWrite {
  uint32_t source;
  bool set;
  uint32_t bits;
};

// Each source set and cleared, sources sharing bits, and a clear of bits another source still
// holds: after every write the freeze word is exactly the OR of the four sources.
TEST(PauseSources, FreezeWordIsAlwaysTheOrOfTheSources) {
  std::memset(g_System.freeze, 0, sizeof g_System.freeze);
  const PauseWrite writes[] = {
      {kPauseM, true, 0x1},         {kPauseE, true, 0x30},        {kPauseV, true, 0x10},
      {kPauseP, true, 0x80000000},  {kPauseE, false, 0x10},       {kPauseV, false, 0x10},
      {kPauseM, true, 0xff00},      {kPauseP, true, 0xff00},      {kPauseM, false, 0xffff},
      {kPauseP, false, 0x80000000}, {kPauseE, false, 0xffffffff}, {kPauseP, false, 0xff00},
  };
  uint32_t model[4] = {};
  for (const PauseWrite& w : writes) {
    if (w.set) {
      pause_source_set(w.source, w.bits);
      model[w.source] |= w.bits;
    } else {
      pause_source_clear(w.source, w.bits);
      model[w.source] &= ~w.bits;
    }
    for (uint32_t s = 0; s < 4; ++s) EXPECT_EQ(pause_source(s), model[s]);
    EXPECT_EQ(g_System.freeze[0], model[0] | model[1] | model[2] | model[3])
        << "after source " << w.source << (w.set ? " set " : " clear ") << std::hex << w.bits;
  }
  EXPECT_EQ(g_System.freeze[0], 0u);
}

TEST(PauseSources, UnknownSourceChangesNothing) {
  std::memset(g_System.freeze, 0, sizeof g_System.freeze);
  pause_source_set(kPauseV, 4);
  pause_source_set(kPauseSourceCount, 0xffff);
  pause_source_clear(7, 4);
  EXPECT_EQ(g_System.freeze[0], 4u);
  EXPECT_EQ(pause_source(kPauseV), 4u);
  EXPECT_EQ(pause_source(9), 0u);
}

}  // namespace
