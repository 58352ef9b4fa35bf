// The layered controller's layer advance: positions, results, events and the root delta.
#include <gtest/gtest.h>

#include "class/motion_fixture.h"

namespace {

using motion_test::MotionFixture;

// Four frames: end position 768, a whole pass 1024.
constexpr uint32_t kEvents[4] = {0x11, 0x2, 0x4, 0x8};

// Sets up one playing layer of four frames for the tests below. Positions count 256 to a frame, so
// frame 3 starts at 768, and the frames' event bits do not overlap, so event alone tells which
// frames were passed.
class MotionLayerSampleTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    motion_controller_create(motion_test::kControllerAt, links(), 1, 2, 0, 0);
    c = static_cast<MotionControllerLayers*>(links()->motion.get());
    layer = c->layers.get();
    fixture::Bytes ev;
    for (uint32_t e : kEvents)
      for (int b = 0; b < 4; ++b) ev.push_back(uint8_t(e >> (8 * b)));
    layer->events = place(ev);
    layer->record = layer->events;  // any non-zero record: the layer plays
    layer->end_position = 768;
    layer->last_frame = 3;
    layer->root_channel = 255;
  }
  MotionControllerLayers* c = nullptr;
  MotionLayer* layer = nullptr;
};

struct AdvanceCase {
  const char* name;
  uint32_t flags;
  int32_t position, speed;
  uint32_t result;
  int32_t position_after, speed_after;
  uint32_t event;
};

TEST_F(MotionLayerSampleTest, AdvanceMovesByTheSpeedAndReportsEndsAndWraps) {
  // Results: 0 is an ordinary step, 1 the last step forwards, 2 reaching the start backwards, 4
  // and 8 passing the end or the start. A wrap adds or takes 1024: 256 - 512 gives -256, which
  // becomes 768 and reports frames 0 and 3. With flag 0x40000 the position stays at its limit
  // instead and the speed drops to 0.
  const AdvanceCase cases[] = {
      {"one frame", 0, 0, 256, 0, 256, 256, 0x2},
      {"last step", 0, 512, 256, 1, 768, 256, 0x8},
      // The last step is the one that lands past e - s; landing on it is an ordinary step.
      {"landing on end - speed", 0, 256, 256, 0, 512, 256, 0x4},
      {"landing just past end - speed", 0, 257, 256, 1, 513, 256, 0x4},
      {"forward wrap", 0, 768, 256, 4, 0, 256, 0x11},
      {"skip two frames", 0, 0, 512, 1, 512, 512, 0x2 | 0x4},
      {"backward step", 0x80, 768, 256, 0, 512, 256, 0x4},
      {"backward reaches start", 0x80, 256, 256, 2, 0, 256, 0x11},
      {"backward wrap", 0x80, 0, 256, 8, 768, 256, 0x8},
      {"backward wrap skips", 0x80, 256, 512, 8, 768, 512, 0x11 | 0x8},
      {"hold forwards", 0x40000, 768, 256, 4, 768, 0, 0x8},
      {"hold backwards", 0x40080, 0, 256, 8, 0, 0, 0x11},
      // A speed longer than the motion still lands inside it.
      {"speed past a pass", 0, 0, 9 * 256, 4, 256, 9 * 256, 0x2 | 0x4 | 0x8 | 0x11},
  };
  for (const AdvanceCase& k : cases) {
    SCOPED_TRACE(k.name);
    layer->flags = k.flags;
    layer->position = k.position;
    layer->shown_frame = k.position >> 8;
    layer->speed = k.speed;
    // A marker value: the advance has to move it to event2 and build event afresh rather than add
    // to the old bits.
    layer->event = 0x55;
    EXPECT_EQ(motion_layer_advance(layer, 0), k.result);
    EXPECT_EQ(layer->position, k.position_after);
    EXPECT_EQ(layer->speed, k.speed_after);
    EXPECT_EQ(layer->shown_frame, k.position_after >> 8);
    EXPECT_EQ(layer->event, k.event);
    EXPECT_EQ(layer->event2, 0x55u);
  }
}

TEST_F(MotionLayerSampleTest, HalfSpeedTakesTheSameFrameTwiceWithTheMaskRemoved) {
  layer->speed = 128;
  const uint32_t mask = 0x10;
  // Going from 0 to 128 stays on frame 0, whose 0x11 loses the mask's 0x10 and leaves 0x1. The
  // next call reaches 256, so frame 1 gives 0x2 and the 0x1 moves on to event2.
  EXPECT_EQ(motion_layer_advance(layer, mask), 0u);
  EXPECT_EQ(layer->position, 128);
  EXPECT_EQ(layer->event, 0x1u);
  EXPECT_EQ(motion_layer_advance(layer, mask), 0u);
  EXPECT_EQ(layer->position, 256);
  EXPECT_EQ(layer->event, 0x2u);
  EXPECT_EQ(layer->event2, 0x1u);
}

TEST_F(MotionLayerSampleTest, LayerWithoutMotionReportsSixteenAndStays) {
  // A zero record marks a layer with no motion. The speed is non-zero, so a layer that moved
  // anyway would end at 556.
  layer->record = 0;
  layer->position = 300;
  layer->speed = 256;
  EXPECT_EQ(motion_layer_advance(layer, 0), kLayerNoMotion);
  EXPECT_EQ(layer->position, 300);
}

// A root channel moving x from 0 at frame 0 to 3 at frame 3 (one unit a frame).
class MotionLayerRootTest : public MotionLayerSampleTest {
 protected:
  void SetUp() override {
    MotionLayerSampleTest::SetUp();
    const fixture::Bytes curves = fixture::motion_curves(
        {{0, 0, 1, 1}, {3, 3, 1, 1}}, {{0, 0, 0, 0}, {3, 0, 0, 0}}, {{0, 0, 0, 0}, {3, 0, 0, 0}});
    layer->channel_data[0] = place(curves);
    layer->flag_bytes = place(fixture::Bytes{kChannelRoot | kChannelTranslation});
    layer->channel_count = 1;
    layer->root_channel = 0;
    layer->root_last[0] = 3;
  }
};

TEST_F(MotionLayerRootTest, RootDeltaStaysContinuousAcrossAWrap) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t start;
  } cases[] = {{"forwards", 0, 768}, {"backwards", 0x80, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    layer->flags = k.flags;
    layer->position = k.start;
    layer->shown_frame = k.start >> 8;
    layer->speed = 256;
    layer->state = 0;
    // With state 0 this call records the starting sample in root_prev, 3 forwards or 0 backwards.
    // The wrap code is stored in state before the second call, where the plain difference of
    // samples would be -3 or 3.
    motion_layer_root_step(c, layer, nullptr);
    EXPECT_FLOAT_EQ(layer->root_prev[0], float(k.start >> 8));
    layer->state = motion_layer_advance(layer, 0);
    EXPECT_EQ(layer->state, k.flags ? 8u : 4u);
    motion_layer_root_step(c, layer, nullptr);
    // The curve runs on from the last frame's sample, so the step over the wrap moves
    // nothing; a whole pass (3) back would be a jump.
    EXPECT_FLOAT_EQ(layer->root_delta[0], 0.0f);
    EXPECT_FLOAT_EQ(layer->root_delta[1], 0.0f);
  }
}

TEST_F(MotionLayerRootTest, ScaleFlagsScaleTheDelta) {
  c->scale = 2.0f;
  layer->position = 256;
  // This sample at frame 1, x = 1, is the base. Frame 2 gives x = 2, and flag 0x100000 multiplies
  // the difference of 1 by the controller's scale.
  motion_layer_root_step(c, layer, nullptr);
  layer->position = 512;
  layer->flags = 0x100000;
  motion_layer_root_step(c, layer, nullptr);
  EXPECT_FLOAT_EQ(layer->root_delta[0], 2.0f);
}

// Flag 0x20000 makes one root step write its sample, x = 2 at frame 2, over the caller's root. The
// step clears the flag so that this happens once, and leaves a zero delta so that the placing does
// not count as movement.
TEST_F(MotionLayerRootTest, FirstSampleAfterAPlacingStartSetsTheRoot) {
  layer->position = 512;
  layer->flags = 0x20000;
  Vec4 root{9, 9, 9, 1};
  motion_layer_root_step(c, layer, &root);
  EXPECT_FLOAT_EQ(root.x, 2.0f);
  EXPECT_FLOAT_EQ(root.y, 0.0f);
  EXPECT_EQ(layer->flags & 0x20000u, 0u);
  EXPECT_FLOAT_EQ(layer->root_delta[0], 0.0f);
  EXPECT_FLOAT_EQ(layer->root_prev[0], 2.0f);
}

}  // namespace
