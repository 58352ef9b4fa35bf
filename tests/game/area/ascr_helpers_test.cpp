// The shared area-script helpers: colour cycles, the turn about Y and the scroll-layer rects.
#include "game/area/ascr_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/screenfx/screenfx_services.h"

namespace {

// Each row starts a fresh cycle, steps it a number of times and compares what is left in it. The
// table's grey entries make the returned colour name the entry it came from. In the flags, the low
// four bits are the delay, 0x40 means running and 0x80 looping. Bits 4 and 5 hold n, and the table
// has 256 >> n entries, so n = 3 gives 32.
TEST(AscrColorCycle, StepsByTheDelayAndEndsByTheLoopBit) {
  uint32_t* table = emu::console_static<uint32_t>(256);
  ASSERT_NE(table, nullptr);
  for (uint32_t i = 0; i < 256; ++i) table[i] = 0xAB000000u | i * 0x010101u;
  struct Case {
    uint8_t flags, step, countdown, index;
    int calls;
    uint8_t index_after, flags_after, countdown_after;
  } cases[] = {
      // Delay 2: a change on every second call.
      {0x42, 1, 2, 0, 1, 0, 0x42, 1},
      {0x42, 1, 2, 0, 2, 1, 0x42, 2},
      {0x42, 1, 2, 0, 4, 2, 0x42, 2},
      // Delay 0 changes every call: the countdown passes below 0 and reloads.
      {0x40, 3, 0, 0, 3, 9, 0x40, 0},
      // 32 entries (n = 3): past entry 31 a one-shot cycle stops on it, a looping one restarts.
      {0x71, 5, 1, 30, 1, 31, 0x31, 1},
      {0xF1, 5, 1, 30, 1, 0, 0xF1, 1},
      {0xF1, 1, 1, 31, 1, 0, 0xF1, 1},
      // 256 entries: the index never passes 255.
      {0x41, 200, 1, 100, 1, 255, 0x01, 1},
  };
  // When the countdown runs out, the step is added and the countdown reloads from the delay. From
  // index 30, a step of 5 gives 35, past 31: the one-shot row is held at 31 and loses 0x40, while
  // the looping row goes to 0, not to the remainder 3. In the last row 100 + 200 = 300 is held at
  // 255, where an eight-bit sum would have wrapped to 44.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "flags " << int(c.flags) << " index " << int(c.index) << " calls " << c.calls);
    ColorCycle cycle{c.flags, c.step, c.countdown, c.index, table};
    uint32_t colour = 0;
    for (int i = 0; i < c.calls; ++i) colour = ascr_color_cycle_step(&cycle);
    EXPECT_EQ(cycle.index, c.index_after);
    EXPECT_EQ(cycle.flags, c.flags_after);
    EXPECT_EQ(cycle.countdown, c.countdown_after);
    EXPECT_EQ(colour, c.index_after * 0x010101u);  // the alpha byte never comes back
  }
}

// A bad table address must not be read: the step returns colour 0 and clears the running bit. The
// cycle starts with that bit set, in 0x41, so finding it clear proves that the step did it.
TEST(AscrColorCycle, ATableOutsideConsoleMemoryStopsTheCycle) {
  for (uint32_t table : {0xfffffff0u, 0x7ffffff0u, 0x03fffff0u}) {
    ColorCycle cycle{0x41, 1, 1, 0, emu::cptr<uint32_t>(table)};
    EXPECT_EQ(ascr_color_cycle_step(&cycle), 0u) << std::hex << table;
    EXPECT_EQ(cycle.flags & kColorCycleRunning, 0) << std::hex << table;
  }
}

// A full turn is 4096 units, so 1024 is a quarter: x takes the old z and z takes minus the old x,
// turning (1, 3) into (3, -1). Masked to 12 bits, -1024 becomes 3072, three quarters of a turn.
TEST(AscrVecRotY, TurnsAboutTheVerticalAxis) {
  struct Case {
    int16_t angle;
    Vec4 out;
  } cases[] = {
      {0, {1, 2, 3, 4}},
      {1024, {3, 2, -1, 4}},
      {-1024, {-3, 2, 1, 4}},  // only the low 12 bits count
      {2048 + 4096, {-1, 2, -3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Vec4 v{1, 2, 3, 4};
    // Source and destination are the same vector, so the old x must still be at hand when z is
    // computed. With x overwritten first, the quarter turn would give z = -3 instead of -1.
    ascr_vec_rot_y(v, v, c.angle);  // in place
    EXPECT_NEAR(v.x, c.out.x, 1e-5f);
    // y and w pass through without arithmetic and are compared exactly; x and z go through sine
    // and cosine and need a tolerance.
    EXPECT_EQ(v.y, c.out.y);
    EXPECT_NEAR(v.z, c.out.z, 1e-5f);
    EXPECT_EQ(v.w, c.out.w);
  }
}

TEST(AscrUvRect, InitFillsAScrollRectAndLinkAppendsAtTheTail) {
  UvRect* rects = emu::console_static<UvRect>(3);
  TextureRecord* texture = emu::console_static<TextureRecord>(1);
  ASSERT_NE(rects, nullptr);
  // The filler shows which fields the init writes: one it skips still reads 0x5a in every byte, as
  // target_x does below.
  std::memset(static_cast<void*>(rects), 0x5a, 3 * sizeof(UvRect));  // an earlier owner's bytes
  ascr_uv_rect_init(&rects[0], texture, 0, 72, 128, 56, -512, 384);
  const UvRect& r = rects[0];
  EXPECT_EQ(r.texture_set.get(), texture);
  EXPECT_FALSE(r.copy_target_set);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 72);
  EXPECT_EQ(r.w, 128);
  EXPECT_EQ(r.h, 56);
  EXPECT_EQ(r.du, -512);
  EXPECT_EQ(r.dv, 384);
  // The OR of two fields is 0 only if both are 0.
  EXPECT_EQ(r.u_accumulator | r.v_accumulator, 0);
  EXPECT_FALSE(r.link);
  EXPECT_EQ(r.texture_index | r.target_index, 0);
  EXPECT_EQ(r.target_x, 0x5a5a);  // a scroll rect has no target: left as it was

  UvRectList list{};
  // Only the first rect went through the init, so the other two arrive with filler in their links.
  // Linking has to clear the new tail's own link, or a walk along the list would run on into a
  // junk address.
  for (UvRect* each : {&rects[0], &rects[1], &rects[2]}) ascr_uv_rect_link(&list, each);
  EXPECT_EQ(list.head.get(), &rects[0]);
  EXPECT_EQ(list.tail.get(), &rects[2]);
  EXPECT_EQ(rects[0].link.get(), &rects[1]);
  EXPECT_EQ(rects[1].link.get(), &rects[2]);
  EXPECT_FALSE(rects[2].link);
}

}  // namespace

namespace {

// The top four bits of the field say how many random bits are added, the rest is the base: 0x3100
// adds up to 7 to 0x100, giving 0x107, and a count of 0 ignores the random value. In the signed
// form bit 11 is the sign, applied after the addition, so 0x1805 with a random 1 gives -(5 + 1) =
// -6.
TEST(AscrRandField, PackedRangesAddMaskedBitsToTheBase) {
  for (uint32_t r : {0u, 1u, 0x1234u, 0xffffffffu}) EXPECT_EQ(ascr_rand_field(0x0123, r), 0x123);
  EXPECT_EQ(ascr_rand_field(0x3100, 0xffffffff), 0x107);
  EXPECT_EQ(ascr_rand_field_signed(0x0805, 0xffffffff), -5);
  EXPECT_EQ(ascr_rand_field_signed(0x1805, 1), -6);
}

// The sign bit is tested directly, because 0.0 and -0.0 compare as equal.
TEST(AscrFabs, KeepsTheSignOfNegativeZero) {
  EXPECT_EQ(ascr_fabs(-2.5f), 2.5f);
  EXPECT_EQ(ascr_fabs(3.0f), 3.0f);
  EXPECT_FALSE(std::signbit(ascr_fabs(0.0f)));
  // -0.0 is not below 0, so it comes back as it is.
  EXPECT_TRUE(std::signbit(ascr_fabs(-0.0f)));
}

TEST(AscrFrameSeq, JumpsBackEndsOnFramesZeroAndNeverLeavesItsStart) {
  // 0: 3 frames, 1: 1 frame, 2: jump back 2 (to entry 0), ...
  const FrameSeqEntry looping[] = {{0, 0, 3, 0}, {1, 0, 1, 0}, {2, 0, 2, kFrameSeqJump}};
  // The last value is the number of frames left on the current entry, so it starts as that entry's
  // own length, 3.
  FrameSeq seq{looping, looping, 3};
  std::vector<int> entries;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(ascr_frame_seq_step(&seq), 1);
    // The entry is noted after each step, so the first pass shows entry 0 only twice and later
    // passes show it three times. The jump is followed within the same step and uses up no frame,
    // which is why entry 2 never appears and the loop lasts 3 + 1 = 4 frames.
    entries.push_back(int(seq.current - looping));
  }
  EXPECT_EQ(entries, (std::vector<int>{0, 0, 1, 0, 0, 0, 1, 0, 0}));

  // An entry of 0 frames is the end mark: the step that reaches it returns 0 and leaves the
  // sequence standing on it.
  const FrameSeqEntry ending[] = {{0, 0, 2, 0}, {1, 0, 0, 0}};
  seq = FrameSeq{ending, ending, 2};
  EXPECT_EQ(ascr_frame_seq_step(&seq), 1);
  EXPECT_EQ(ascr_frame_seq_step(&seq), 0);
  EXPECT_EQ(seq.current, &ending[1]);

  // A jump of 3 from entry 1 would land before entry 0: the sequence ends on the jump.
  const FrameSeqEntry short_jump[] = {{0, 0, 1, 0}, {1, 0, 3, kFrameSeqJump}};
  seq = FrameSeq{short_jump, short_jump, 1};
  EXPECT_EQ(ascr_frame_seq_step(&seq), 0);
  EXPECT_EQ(seq.current, &short_jump[1]);
}

TEST(AscrEventActorFind, TheLowestMatchingSlotWins) {
  auto* objects = emu::console_static<GameObject>(3);
  ASSERT_NE(objects, nullptr);
  std::memset(static_cast<void*>(objects), 0, 3 * sizeof(GameObject));
  objects[0].class_id = 5, objects[0].kind = 0x20;
  objects[1].class_id = 6, objects[1].kind = 0x21;
  objects[2].class_id = 6, objects[2].kind = 0x21;
  auto* event = emu::console_static<ProgressRecord>(1);
  ASSERT_NE(event, nullptr);
  *event = ProgressRecord{};
  // Both matching objects are slotted against their order in memory, so the expected result,
  // objects[2] from slot 3, shows that the slot number decides. The empty slots before it are
  // passed over.
  event->actor_slots[3] = emu::to_addr(&objects[2]);
  event->actor_slots[7] = emu::to_addr(&objects[1]);
  event->actor_slots[9] = emu::to_addr(&objects[0]);
  EXPECT_EQ(ascr_event_actor_find(event, 6, 0x21), &objects[2]);
  EXPECT_EQ(ascr_event_actor_find(event, 5, 0x20), &objects[0]);
  // Class 5 and kind 0x21 both occur, but on different objects; one object has to match both.
  EXPECT_EQ(ascr_event_actor_find(event, 5, 0x21), nullptr);
}

}  // namespace

namespace {

TEST(AscrE203c, SetsThePositionTheFiveHalfWordsAndTheFloatAfterThem) {
  auto* e = emu::console_static<EffectInstance>(1);
  ASSERT_NE(e, nullptr);
  // The nonzero filler keeps a value the set-up fails to write from passing by chance.
  std::memset(static_cast<void*>(e), 0xee, sizeof(EffectInstance));
  ascr_e203c_effect_setup(e);
  EXPECT_EQ(e->position.x, 21374.5f);
  EXPECT_EQ(e->position.y, 892.96f);
  EXPECT_EQ(e->position.z, 20090.8f);
  uint16_t halves[5];
  std::memcpy(halves, e->parameters, sizeof halves);
  EXPECT_EQ(std::vector<uint16_t>(halves, halves + 5), (std::vector<uint16_t>{50, 60, 10, 10, 10}));
  float after;
  // The float is at byte 12: the five half-words fill bytes 0 to 9, and 10 and 11 are left between
  // them.
  std::memcpy(&after, e->parameters + 12, sizeof after);
  EXPECT_EQ(after, 30.0f);
}

}  // namespace

namespace {

// The water levels go to the first WATER module only, and no module is made for them.
TEST(AscrWaterScreenEffect, SetsTheFirstWaterModuleOnly) {
  screfc_reset();
  ascr_water_screfc_set(32, 5);
  EXPECT_EQ(screfc_find_module(18, nullptr), nullptr) << "none is made";

  ScreenEffectModule* first = screfc_add_module(18, 1);
  ScreenEffectModule* second = screfc_add_module(18, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The starting colours are kept because a set may replace only the top byte of each word; the
  // lower 24 bits must survive.
  const uint32_t colour_a = first->at<uint32_t>(32), colour_b = first->at<uint32_t>(36);
  // The second module is switched off beforehand, so a set that reached it too would show as its
  // enable turning to 1.
  second->enable = 0;
  struct Case {
    // The arguments land crosswise: a in the word at 36, b in the word at 32. Enable follows a
    // alone, so {0, 7} switches the module off although b is not 0.
    uint8_t a, b, enable;
  } cases[] = {{32, 5, 1}, {1, 0, 1}, {0, 7, 0}};
  for (const Case& c : cases) {
    ascr_water_screfc_set(c.a, c.b);
    EXPECT_EQ(first->enable, c.enable) << int(c.a);
    EXPECT_EQ(first->at<uint32_t>(36), (colour_b & 0xffffff) | uint32_t(c.a) << 24);
    EXPECT_EQ(first->at<uint32_t>(32), (colour_a & 0xffffff) | uint32_t(c.b) << 24);
  }
  EXPECT_EQ(second->enable, 0);
  screfc_reset();
}

}  // namespace
