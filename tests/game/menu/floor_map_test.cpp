#include "game/menu/floor_map.h"

#include "game/menu/game_settings.h"
#include "game/stage/area_state.h"
#include "text_world.h"

namespace text_test {
namespace {

class FloorMapTest : public TextWorld {
 protected:
  void SetUp() override {
    TextWorld::SetUp();
    g_StageBVisited = StageBVisitedBits{};
    floor_map_clear_pass();
    g_System.state_b |= 0x1;  // the area start's mark of stage 0xB
    enter(0xb00);
  }
  void TearDown() override {
    g_StageBVisited = StageBVisitedBits{};
    floor_map_clear_pass();
    TextWorld::TearDown();
  }
  void enter(uint16_t area) {
    g_AreaState.area = area;
    floor_map_setup();
    g_FloorMap.rooms_texture = g_FloorMap.frame_texture = &pages_[0];
  }
  // One frame of the map, with a request first when asked.
  void step(bool request) {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    if (request) floor_map_request(0x02);
    floor_map_frame();
  }
  static bool in_pass(uint32_t r) { return g_FloorMap.pass[r >> 5] & (0x80000000u >> (r & 31)); }
  FloorMap& m = g_FloorMap;
};

TEST_F(FloorMapTest, TheMapFadesInWhileRequestedAndOutAFrameAfterTheLastRequest) {
  std::vector<int> alphas;
  for (int f = 0; f < 8; ++f) {
    step(true);
    alphas.push_back(m.alpha);
  }
  EXPECT_EQ(alphas, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128}));
  EXPECT_EQ(m.state, 1);
  step(true);
  EXPECT_EQ(m.state, 2);
  step(true);
  EXPECT_EQ(m.state, 2);
  step(false);
  EXPECT_EQ(m.state, 3);
  int frames = 0;
  while (floor_map_active() && frames < 20) {
    step(frames == 2);  // a request during the fade-out changes nothing
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  step(true);
  EXPECT_EQ(m.state, 1);
}

TEST_F(FloorMapTest, ThePulseRunsWhileTheMapIsShown) {
  for (int f = 0; f < 9; ++f) step(true);
  ASSERT_EQ(m.state, 2);
  std::vector<int> phases;
  for (int f = 0; f < 31; ++f) {
    step(true);
    phases.push_back(m.pulse_phase);
  }
  EXPECT_EQ(phases.front(), 35);
  EXPECT_EQ(phases[28], 63);
  EXPECT_EQ(phases[29], 0);
  EXPECT_NEAR(m.marker_phase, 0.03f * 31, 0.001f);  // the travelling arrow moves on by 0.03
}

TEST_F(FloorMapTest, EnteringAnEntryRoomStartsANewPassOnlyWhenItWasNotCrossed) {
  enter(0xb01);
  enter(0xb00);  // the entry room, already crossed: the pass goes on
  EXPECT_TRUE(in_pass(0x01));
  floor_map_clear_pass();
  enter(0xb01);
  enter(0xb02);
  floor_map_commit_pass();  // the pass is kept in the visited set and emptied
  EXPECT_FALSE(in_pass(0x01));
  enter(0xb01);
  enter(0xb00);  // not in the pass: it starts again from here
  EXPECT_TRUE(in_pass(0x00));
  EXPECT_FALSE(in_pass(0x01));
  enter(0xb03);  // other rooms never clear it
  EXPECT_TRUE(in_pass(0x00));
  EXPECT_TRUE(g_StageBVisited.words[0] & (0x80000000u >> 2));
}

// The grey boxes show the visited set as it stood when the current room was entered; rooms
// of the current pass are drawn in the pass colour instead.
TEST_F(FloorMapTest, RoomsSeenBeforeAreTheVisitedSetAtTheRoomsEntry) {
  auto visit_states = [&] {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    floor_map_draw_rooms(m.room_count, m.rooms, 128);
    std::vector<int> v;
    for (uint32_t i = 0; i < m.room_count; ++i) v.push_back(m.rooms[i].draw_state & 15);
    return v;
  };
  enter(0xb01);
  enter(0xb02);
  floor_map_commit_pass();                       // 0xB00-0xB02 become rooms seen before
  g_StageBVisited.words[0] |= 0x80000000u >> 4;  // 0xB04, after this room was entered
  EXPECT_EQ(visit_states(), (std::vector<int>{1, 1, 1, 0, 0}));
  enter(0xb03);
  EXPECT_EQ(visit_states(), (std::vector<int>{1, 1, 1, 2, 1}));
}

TEST_F(FloorMapTest, LinksFromEveryVisitedRoomAndThreeWideVerticals) {
  g_StageBVisited.words[0] |= 0xf8000000u;  // rooms 0xB00-0xB04
  sys_arena_select();
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  floor_map_draw_rooms(m.room_count, m.rooms, 128);
  int lines = 0, vertical = 0, toward_b00 = 0;
  const uint64_t b00 = uint64_t((255 + 1792) * 16) | uint64_t((m.top + 30 + 3872) * 8) << 16;
  for (const uint8_t* r : bucket(1)) {
    if (prim_kind(word(r, 4)) != 18) continue;
    ++lines;
    vertical += (word(r, 16) & 0xffff) == (word(r, 24) & 0xffff);
    toward_b00 += (word(r, 24) & 0xffffffffu) == b00;
  }
  EXPECT_EQ(lines, 20);
  EXPECT_EQ(vertical, 12);
  EXPECT_EQ(toward_b00, 0);
}

TEST_F(FloorMapTest, TheFrameStandsAroundTheFloorsMap) {
  EXPECT_EQ(m.top, 154);
  EXPECT_EQ(m.frame_rows[0].y, 154);
  EXPECT_EQ(m.frame_rows[3].y, 294);
  EXPECT_EQ(m.frame_rows[6].y, 161);
  EXPECT_EQ(m.frame_rows[7].height, 140);
  EXPECT_EQ(m.frame_rows[7].x, 383);
}

TEST_F(FloorMapTest, GoingThroughADoorFadesAShownMapOutAndLeavesAnAbsentOneOff) {
  floor_map_close(0x02);
  EXPECT_EQ(floor_map_active(), 0);  // nothing to wait for
  for (int f = 0; f < 9; ++f) step(true);
  floor_map_close(0x02);
  EXPECT_EQ(m.state, 3);
  step(true);
  EXPECT_EQ(m.state, 3);
  g_System.state_b &= ~0x1u;  // an area outside the stage: its frame never runs
  EXPECT_EQ(floor_map_active(), 0);
}

TEST_F(FloorMapTest, AnAreaBeyondTheTwelveFloorsHasNoMap) {
  enter(0xbc4);
  step(true);
  EXPECT_EQ(floor_map_active(), 0);
}

}  // namespace
}  // namespace text_test
