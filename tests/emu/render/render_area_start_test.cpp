// The area-start fixes: the frame clock restarts at every area start, and in the listed areas
// the stage parts that keep no sides of their own are drawn two-sided.
#include <gtest/gtest.h>

#include <vector>

#include "emu/render/render_area_start.h"

namespace {

// Runs RenderAreaStartFixes against a host whose hooks work on the globals below: one counts clock
// restarts, one returns g_area, one walks g_parts. Each test sets the globals, runs the fixes and
// reads the results back. Record flags are passed by value and part flags by address, so only the
// latter can change.
struct FakePart {
  uint32_t record_flags;
  uint32_t flags;
};

int g_restarts = 0;
uint16_t g_area = 0;
std::vector<FakePart> g_parts;

void each_part(RenderStagePartVisit visit) {
  for (FakePart& p : g_parts) visit(p.record_flags, &p.flags);
}

class AreaStartFixes : public testing::Test {
 protected:
  void SetUp() override {
    g_restarts = 0;
    g_parts.clear();
    RenderAreaStartHost host;
    host.restart_frame_clock = [] { ++g_restarts; };
    // Reads g_area when called, so a test can set it after SetUp has installed the host.
    host.area_code = [] { return g_area; };
    host.each_stage_part = each_part;
    RenderSetAreaStartHost(host);
  }
  void TearDown() override { RenderSetAreaStartHost({}); }
};

TEST_F(AreaStartFixes, ListedAreasDrawPartsWithoutOwnSidesTwoSided) {
  struct Case {
    uint16_t area;
    uint32_t record_flags, part_flags;
    bool two_sided;
  };
  // In a listed area, record bit 0x1, 0x2, 0x8 or 0x20, or part bit 0x8, is enough to rule a part
  // out.
  const Case cases[] = {
      {0x102, 0, 0, true},      {0x100, 0x10, 0x20, true}, {0x103, 0x4, 0, true},
      {0x306, 0x1000, 0, true}, {0x309, 0, 0x1, true},     {0x505, 0, 0, true},
      {0xC01, 0x8000, 0, true}, {0x102, 0x1, 0, false},    {0x102, 0x2, 0, false},
      {0x102, 0x8, 0, false},   {0x102, 0x20, 0, false},   {0x102, 0, 0x8, false},
      {0x209, 0, 0, false},     {0x101, 0, 0, false},      {0xC00, 0, 0, false},
  };
  for (const Case& c : cases) {
    g_area = c.area;
    g_parts = {{c.record_flags, c.part_flags}};
    RenderAreaStartFixes();
    // Existing bits must survive: 0x20 in area 0x100 becomes 0x20 | kRenderPartTwoSided.
    const uint32_t want = c.part_flags | (c.two_sided ? kRenderPartTwoSided : 0);
    EXPECT_EQ(g_parts[0].flags, want) << std::hex << "area " << c.area << " record "
                                      << c.record_flags << " part " << c.part_flags;
  }
}

TEST_F(AreaStartFixes, EveryAreaStartRestartsTheFrameClock) {
  for (uint16_t area : {0x102, 0x209, 0x000}) {
    g_area = area;
    const int before = g_restarts;
    RenderAreaStartFixes();
    EXPECT_EQ(g_restarts, before + 1) << std::hex << area;
  }
}

TEST_F(AreaStartFixes, EveryPartOfEveryModelIsVisited) {
  g_area = 0x309;
  // The middle two are ruled out, so the last part shows that the walk goes on past them.
  g_parts = {{0, 0}, {0x1, 0}, {0, 0x8}, {0, 0x40}};
  RenderAreaStartFixes();
  EXPECT_EQ(g_parts[0].flags, kRenderPartTwoSided);
  EXPECT_EQ(g_parts[1].flags, 0u);
  EXPECT_EQ(g_parts[2].flags, 0x8u);
  EXPECT_EQ(g_parts[3].flags, 0x40u | kRenderPartTwoSided);
}

}  // namespace
