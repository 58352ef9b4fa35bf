// Stage 9's machine hall 0x919: the turning groups' matrix, the arcs and the picture pass of its
// event (its packet, its stage and band switch, and the pass left running by a skipped event).
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/calc.h"
#include "class/c_system.h"
#include "emu/dma/dma_channel.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/stage/scene.h"
#include "sdk/vu0_math.h"
#include "stage9_fixture.h"

namespace {

// Register addresses of the PS2's Graphics Synthesizer for drawing context 1, plus the primitive
// register. They are matched against the address byte of each A+D pair that read_chain collects.
constexpr uint8_t kFrame1 = 0x4c, kTest1 = 0x47, kZbuf1 = 0x4e, kXyoffset1 = 0x18, kScissor1 = 0x40,
                  kPrim = 0x00;

// What a pass chain holds: the A+D writes of its DIRECT blocks in order, and its call tags.
struct PassChain {
  // Register first, value second. In memory the order is the reverse: the value fills the low half
  // of the quadword and the register byte sits in the high half.
  std::vector<std::pair<uint8_t, uint64_t>> writes;
  uint32_t calls = 0;
};
// Walks the DMA chain by hand from its first tag. A call is counted but not entered, so writes
// inside the called packet do not mix with the pass's own.
PassChain read_chain(uint32_t first) {
  PassChain c;
  uint32_t at = first;
  // The bound of 1000 tags ends the walk if a chain links back to itself, and address 0 ends it at
  // once.
  for (int guard = 0; at && guard < 1000; ++guard) {
    const auto* tag = emu::to_ptr<const DmaTag>(at);
    // In-line data follow their 16-byte tag, so a tag with 3 quadwords at 0x1000 has its successor
    // at 0x1040.
    const uint32_t next = at + 16 + 16 * tag->qwc();
    switch (tag->id()) {
      case DmaTagId::Cnt:
        // The top byte of the tag is the command of its second VIF code, and 0x50 is DIRECT. More
        // than one quadword is needed for a GIF tag and at least one pair behind it.
        if (uint32_t(tag->hi >> 56) == 0x50 && tag->qwc() > 1) {
          const auto* q = emu::to_ptr<const uint64_t>(at + 16);
          // The low 15 bits of the GIF tag are its loop count, which is the number of pairs when
          // each loop carries one A+D register. Pair 0 is then q[2] with q[3], pair 1 q[4] with
          // q[5].
          const uint32_t items = uint32_t(q[0] & 0x7fff);
          for (uint32_t i = 0; i < items; ++i)
            c.writes.emplace_back(uint8_t(q[2 + 2 * i + 1]), q[2 + 2 * i]);
        }
        at = next;
        break;
      case DmaTagId::Call:
        ++c.calls;
        at = next;
        break;
      case DmaTagId::Next:
        // The data of a next tag are passed over; the walk goes on at the address it names.
        at = tag->addr();
        break;
      // Any other tag, such as end or ret, stops the walk by zeroing the address the loop tests.
      default:
        at = 0;
        break;
    }
  }
  return c;
}

// Runs area 0x919 through whole frames and then reads back the packet its pass built. A test sets
// the pass switch itself or lets the event's controller do so, calls pass_frame, and decodes the
// chain at ascr_919_last_pass, which is 0 when the frame made no pass.
class Hall919 : public areatest::Stage9Area {
 protected:
  Hall919() : Stage9Area({347, 354, 3072}) {}
  void TearDown() override {
    // The state bit, the packet addresses and the switch are globals that tests here change, so
    // they are put back before the base class tears the area down.
    sys_state_c() &= ~0x200u;
    if (StageScene* s = stage_scene()) s->pass.packet[0] = s->pass.packet[1] = 0;
    ascr_919_pass_switch() = 0;
    Stage9Area::TearDown();
  }
  // A stage packet that only returns, for the pass to call.
  static void stage_packet() {
    // One ret tag is the shortest packet that can be called: control comes straight back to the
    // pass. Both packet slots get it, so it does not matter which of the two the pass picks.
    auto* ret = emu::console_static<DmaTag>(1);
    ASSERT_NE(ret, nullptr);
    *ret = DmaTag{}.with_id(DmaTagId::Ret);
    StageScene* s = stage_scene();
    ASSERT_NE(s, nullptr);
    s->pass.packet[0] = s->pass.packet[1] = emu::to_addr(ret);
  }
  // One in-area frame with the frame's packet memory and ordering table started, as the frame
  // start takes them.
  void pass_frame() {
    // The order counts: the packet memory and the ordering table must be ready before the area's
    // frame code builds its pass in them.
    sys_arena_select();
    ot_begin_frame(0);
    frame();
  }
  // Counts the writes to the primitive register with exactly this value; each comparison adds 0 or
  // 1.
  static uint32_t prims(const PassChain& c, uint64_t value) {
    uint32_t n = 0;
    for (const auto& w : c.writes) n += w.first == kPrim && w.second == value;
    return n;
  }
};

// A turn about a line leaves the points of that line where they are and keeps the distance of
// other points to it. The test checks these properties instead of matrix elements.
TEST_F(Hall919, TurningGroupKeepsItsAxisFixedAndDistancesKept) {
  const Vec4 t = {-1678.66f, -216.625f, -1361.18f, 1};
  Mat4 r;
  calc_rot_matrix_xy(r, 0x39, -1195);
  Vec4 axis;
  // The group's axis is the z axis carried through the same x and y rotation. Its w of 0 marks it
  // as a direction.
  Vu0ApplyMatrix(axis, r, Vec4{0, 0, 1, 0});
  // The pivot is the negated translation, the point that adding t brings to the origin.
  const Vec4 pivot{-t.x, -t.y, -t.z, 1};
  // A second fixed point 100 units along the axis is needed because a turn about a wrong axis
  // through the pivot would still keep the pivot itself in place.
  const Vec4 on_axis{pivot.x + 100 * axis.x, pivot.y + 100 * axis.y, pivot.z + 100 * axis.z, 1};
  const Vec4 off_axis{pivot.x + 50, pivot.y, pivot.z - 80, 1};
  // A full turn is 4096, so these are 0, 22.5, 90 and about 264 degrees.
  for (int32_t angle : {0, 256, 1024, 3000}) {
    Mat4 m;
    ascr_919_group_matrix(m, t, 0x39, -1195, angle);
    for (const Vec4& p : {pivot, on_axis}) {
      Vec4 q;
      Vu0ApplyMatrix(q, m, p);
      EXPECT_NEAR(q.x, p.x, 1e-3) << angle;
      EXPECT_NEAR(q.y, p.y, 1e-3) << angle;
      EXPECT_NEAR(q.z, p.z, 1e-3) << angle;
    }
    Vec4 q;
    Vu0ApplyMatrix(q, m, off_axis);
    EXPECT_NEAR(calc_vec_distance(q, pivot), calc_vec_distance(off_axis, pivot), 1e-2) << angle;
    // Without this an identity matrix would pass all the checks above. A quarter turn has to move
    // the off-axis point visibly.
    if (angle == 1024) EXPECT_GT(calc_vec_distance(q, off_axis), 10.0f);
  }
}

TEST_F(Hall919, ArcRunsFromItsEndToTheCentreWithinItsWalks) {
  effect_data(0x2c, 2);
  enter(0x919);
  load();
  EffectInstance* arc = first_effect(0x00ff022c);
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(effect_count(0x00ff022c), 5u);
  ASSERT_EQ(arc->parameters[0], 0);
  // Checks after each of sixty updates, so a value that walks out of its range is reported with
  // the frame at which it did. The limits themselves are allowed: alpha 96 to 112, scale 0x3000 to
  // 0x3800.
  for (int f = 0; f < 60; ++f) {
    ascr_919_arc_update(arc);
    const uint32_t alpha = arc->colour >> 24;
    ASSERT_GE(alpha, 0x60u) << f;
    ASSERT_LE(alpha, 0x70u) << f;
    ASSERT_GE(arc->scale, 0x3000) << f;
    ASSERT_LE(arc->scale, 0x3800) << f;
  }
  const auto* trail = emu::to_ptr<const TrailBuffer>(arc->buffer);
  ASSERT_NE(trail, nullptr);
  // The length of the trail may vary from 13 to 16 points, but its tail has to carry the alpha of
  // the arc's present colour.
  EXPECT_GE(trail->n, 13);
  EXPECT_LE(trail->n, 16);
  EXPECT_EQ(trail->tail_alpha, arc->colour >> 24);
}

TEST_F(Hall919, PassClearsItsPictureInEightColumnsThenDrawsTheStageAndTheBand) {
  enter(0x919);
  load();
  stage_packet();
  ascr_919_pass_switch() = 1;
  pass_frame();
  ASSERT_NE(ascr_919_last_pass(), 0u);
  const PassChain c = read_chain(ascr_919_last_pass());
  // Four set-up writes and five for each of eight columns make at least 44, which also makes the
  // slice of four below valid.
  ASSERT_GE(c.writes.size(), 4u + 5 * 8);
  // Compared as a list, so the order counts as well as the values. The frame value gives a width
  // of 4 units of 64, or 256 pixels, which eight columns of 32 cover. The test value lets every
  // pixel through, whatever its alpha or depth.
  const std::vector<std::pair<uint8_t, uint64_t>> head(c.writes.begin(), c.writes.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::pair<uint8_t, uint64_t>>{
                      {kFrame1, 0x40010},
                      {kTest1, 0x30003},
                      {kZbuf1, 0x3a000030},
                      {kXyoffset1, uint64_t(0x7900) << 32 | 0x7000}}));
  std::vector<uint64_t> columns;
  for (const auto& w : c.writes)
    if (w.first == kScissor1) columns.push_back(w.second);
  ASSERT_GE(columns.size(), 8u);
  // A scissor packs left, right, top and bottom into 16-bit fields. Column 1 is 32 to 63 across
  // and 0 to 111 down; the top of 0 adds nothing to the value.
  for (uint64_t x = 0; x < 8; ++x)
    EXPECT_EQ(columns[x], 32 * x | (32 * x + 31) << 16 | uint64_t(111) << 48) << x;
  // The single call is the one to the stage packet. Primitive 0x46 is a sprite (6) with blending
  // (0x40), which tells the band from the plain sprites of the clear.
  EXPECT_EQ(c.calls, 1u);
  EXPECT_EQ(prims(c, 0x46), 1u);
  // Without the stage pass: the black picture only.
  sys_state_c() |= 0x200u;
  pass_frame();
  const PassChain d = read_chain(ascr_919_last_pass());
  EXPECT_EQ(d.calls, 0u);
  EXPECT_EQ(prims(d, 0x46), 0u);
  // One plain sprite for each of the eight columns: the clear remains when the state bit drops the
  // stage and the band.
  EXPECT_EQ(prims(d, 6), 8u);
}

// The event's controller turns the pass on at frame 1 and off at frame 2677. A skip jumps over the
// second step, and the area has to keep drawing the pass afterwards.
TEST_F(Hall919, SkippedEventLeavesThePassRunning) {
  enter(0x919);
  load();
  pass_frame();
  EXPECT_EQ(ascr_919_last_pass(), 0u);
  evop_controller_on(0);
  ProgressRecord& p = progress();
  p.script_status = 1;
  p.event_frame = 1;
  controllers_run();
  EXPECT_EQ(ascr_919_pass_switch(), 1u);
  // Status 3 is a skip. The frame is already beyond 2677, yet the switch must stay on.
  p.script_status = 3;
  p.event_frame = 4000;
  controllers_run();
  for (int f = 0; f < 2; ++f) {
    pass_frame();
    EXPECT_NE(ascr_919_last_pass(), 0u) << f;
  }
  // Played to its frame 2677 instead, the event turns it off.
  p.script_status = 1;
  p.event_frame = 2677;
  controllers_run();
  pass_frame();
  // The address goes back to 0 in a frame without a pass, so a stale chain is not taken for a new
  // one.
  EXPECT_EQ(ascr_919_last_pass(), 0u);
}

}  // namespace
