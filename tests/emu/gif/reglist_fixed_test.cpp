// The register lists of the game's sprite and quad packets have copies of their own; each must
// give what the general rule gives for the same items. The general rule is reached by the same
// list with a NOP descriptor appended, which no fixed copy serves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../gs_doubles.h"
#include "emu/gif/gif.h"

namespace {

using test::Writer;
using namespace gsreg;

struct Drawn {
  GsVertex v;
  uint64_t prim, tex0;
  uint32_t current_rgba;
};

class ReglistFixed : public test::GsFixture {
 protected:
  // Two loops of regs (descriptors in order), items made from the register and their place.
  std::vector<Drawn> run(const std::vector<uint8_t>& regs, bool nop_after) {
    EmuGsReset();
    render.kicks.clear();
    std::vector<uint8_t> list = regs;
    if (nop_after) list.push_back(kNop);
    uint64_t descriptors = 0;
    for (size_t i = 0; i < list.size(); ++i) descriptors |= uint64_t(list[i]) << (4 * i);
    constexpr uint32_t kLoops = 2;
    Writer w(kBuf);
    w.gif_tag(kLoops, 1, uint32_t(list.size()), descriptors);
    for (uint32_t l = 0; l < kLoops; ++l)
      for (size_t k = 0; k < list.size(); ++k) w.w64(item(list[k], uint32_t(k), l));
    w.pad_to_qw();
    EmuGifProcess(kBuf, (w.here() - kBuf) / 16);
    std::vector<Drawn> out;
    for (const auto& kick : render.kicks)
      for (const GsVertex& v : kick.vertices)
        out.push_back({v, kick.prim.raw, kick.tex0_1.raw, kick.current_rgba});
    return out;
  }
  static uint64_t item(uint8_t reg, uint32_t k, uint32_t l) {
    switch (reg) {
      case kPrim:
        return 6 | 1u << 4 | 1u << 8;  // textured sprite with UV
      case kTex0_1:
        return 0x100 + l;
      case kRgbaq:
        return uint64_t(0x3f000000 + k) << 32 | (0x80000000u + 17 * k + 5 * l);
      case kSt:
        return uint64_t(0x3e800000 + l) << 32 | (0x3f400000 + k);
      case kUv:
        return (16 * k + l) | uint64_t(8 * k + 3 * l) << 16;
      case kNop:
        return 0xdead;
      case kXyz2:  // Z in bits 32-63, inside 24 bits so that every list keeps it whole
        return (16 * k + l) | uint64_t(8 * k + 2 * l) << 16 | uint64_t(0x1234 + k) << 32;
      default:  // XYZF2, XYZF3: Z in bits 32-55, fog above
        return (16 * k + l) | uint64_t(8 * k + 2 * l) << 16 | uint64_t(0x1234 + k) << 32 |
               uint64_t(0x55) << 56;
    }
  }
};

TEST_F(ReglistFixed, EveryFixedListGivesWhatTheGeneralRuleGives) {
  const std::vector<std::vector<uint8_t>> lists = {
      {kPrim, kTex0_1},
      {kPrim, kNop},
      {kRgbaq, kXyz2},
      {kUv, kRgbaq, kXyz2},
      {kRgbaq, kSt, kXyz2},
      {kPrim, kRgbaq, kXyzf2, kRgbaq, kXyzf2},
      {kPrim, kTex0_1, kRgbaq, kUv, kXyzf2, kUv, kXyzf2},
      {kPrim, kTex0_1, kRgbaq, kUv, kXyzf2, kUv, kXyzf2, kUv, kXyzf2, kUv, kXyzf2},
      {kPrim, kTex0_1, kRgbaq, kSt, kXyzf2, kRgbaq, kSt, kXyzf2, kRgbaq, kSt, kXyzf2, kRgbaq, kSt,
       kXyzf2},
      {kPrim, kTex0_1, kRgbaq, kSt, kXyzf3, kRgbaq, kSt, kXyzf3, kRgbaq, kSt, kXyzf2, kRgbaq, kSt,
       kXyzf2},
  };
  for (size_t n = 0; n < lists.size(); ++n) {
    const std::vector<Drawn> fixed = run(lists[n], false);
    const std::vector<Drawn> general = run(lists[n], true);
    ASSERT_EQ(fixed.size(), general.size()) << "list " << n;
    for (size_t i = 0; i < general.size(); ++i) {
      EXPECT_EQ(std::memcmp(&fixed[i].v, &general[i].v, sizeof(GsVertex)), 0)
          << "list " << n << " vertex " << i;
      EXPECT_EQ(fixed[i].prim, general[i].prim) << "list " << n << " vertex " << i;
      EXPECT_EQ(fixed[i].tex0, general[i].tex0) << "list " << n << " vertex " << i;
      EXPECT_EQ(fixed[i].current_rgba, general[i].current_rgba) << "list " << n << " vertex " << i;
    }
  }
}

}  // namespace
