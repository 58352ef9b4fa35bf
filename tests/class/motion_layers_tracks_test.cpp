// Track accessors of the layered controller.
#include <gtest/gtest.h>

#include <cmath>

#include "class/motion_fixture.h"

namespace {

// Tests reach a layer through the track array, which holds layer indices. They write those indices
// directly, so no motion has to be started first.
class MotionLayerTracksTest : public motion_test::MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    motion_controller_create(motion_test::kControllerAt, links(), 1, 2, 0, 0);
    c = static_cast<MotionControllerLayers*>(links()->motion.get());
  }
  MotionControllerLayers* c = nullptr;
};

// Track 0 is left as creation made it and track 1 holds an index out of range; both must count as
// having no layer. Frame getters then answer -1 and the others zero or null.
TEST_F(MotionLayerTracksTest, TrackWithoutLayerAnswersNone) {
  c->track[1] = 7;  // past the two layers
  for (uint32_t n : {0u, 1u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(motion_track_layer(c, n), nullptr);
    EXPECT_EQ(motion_get_frame(c, n), -1);
    EXPECT_EQ(motion_get_end_frame(c, n), -1);
    EXPECT_EQ(motion_get_speed(c, n), 0);
    EXPECT_EQ(motion_get_position(c, n), 0);
    EXPECT_EQ(motion_snap_to_frame(c, n), 0u);
    EXPECT_EQ(motion_get_blend_weight(c, n), 0.0f);
    motion_set_speed(c, 512, n);  // nothing to write
  }
  EXPECT_EQ(c->layers.get()[0].speed, 0);
  EXPECT_EQ(c->layers.get()[1].speed, 0);
}

TEST_F(MotionLayerTracksTest, AccessorsReachTheLayerOfTheTrackNumberModFour) {
  c->track[2] = 1;
  MotionLayer* l = c->layers.get() + 1;
  // Track 6 is track 2 (6 mod 4), which was given layer 1.
  EXPECT_EQ(motion_track_layer(c, 6), l);
  motion_set_speed(c, 384, 6);
  EXPECT_EQ(l->speed, 384);
  l->position = 0x345;
  l->end_position = 0x900;
  EXPECT_EQ(motion_get_frame(c, 2), 3);
  EXPECT_EQ(motion_get_end_frame(c, 2), 9);
  // Snapping drops the part below one frame, the low eight bits: 0x345 becomes 0x300.
  EXPECT_EQ(motion_snap_to_frame(c, 2), 1u);
  EXPECT_EQ(l->position, 0x300);
  l->event = 0xf;
  l->event2 = 0xf0;
  motion_clear_event_bits(c, 0x3, 2);
  motion_clear_prev_event_bits(c, 0x30, 2);
  EXPECT_EQ(motion_get_event(c, 2), 0xcu);
  EXPECT_EQ(motion_get_prev_event(c, 2), 0xc0u);
  motion_clear_events(c, 2);
  EXPECT_EQ(l->event | l->event2, 0u);
  motion_set_blend_weight(c, 0.25f, 2);
  EXPECT_EQ(l->blend_total, 1.0f);
  EXPECT_EQ(motion_get_blend_weight(c, 2), 0.25f);
  // The other layer is untouched.
  EXPECT_EQ(c->layers.get()[0].speed, 0);
}

// Setting a position replaces event with the bits in event2 and empties event2, so the 0x1 is
// dropped and 0x6 remains. The layer's state is then copied to the controller, whose old motion 3
// moves to prev_motion before 7 takes its place.
TEST_F(MotionLayerTracksTest, SetPositionPublishesTheLayerWithItsEvents) {
  c->track[0] = 1;
  MotionLayer* l = c->layers.get() + 1;
  l->motion = 7;
  l->bank = 0x00650000;
  l->end_position = 0x900;
  l->event = 0x1;
  l->event2 = 0x6;
  l->flags = 0x48;
  l->blend_total = 4;
  l->blend_remaining = 2;
  c->motion = 3;
  EXPECT_EQ(motion_set_position(c, 0x512, 0), 1u);
  EXPECT_EQ(l->position, 0x512);
  EXPECT_EQ(l->shown_frame, 5);
  EXPECT_EQ(l->event, 0x6u);
  EXPECT_EQ(l->event2, 0u);
  EXPECT_EQ(c->motion, 7);
  EXPECT_EQ(c->prev_motion, 3);
  EXPECT_EQ(c->frame, 5);
  EXPECT_EQ(c->last_frame, 9);
  EXPECT_EQ(c->event, 0x6u);
  EXPECT_EQ(c->prev_event, 0u);
  EXPECT_EQ(c->status, 0x48u);
  EXPECT_EQ(c->bank, 0x00650000u);
  EXPECT_EQ(c->blend_remaining, 2.0f);
  EXPECT_EQ(motion_set_position(c, 0x100, 3), 0u);  // no layer
}

// A bank found in motion_bank gives its index above the motion's low byte: index 2 and motion 0x21
// make 0x221. A bank that is not there gives the bank itself with 0xffff in the low half, and a
// track without a layer gives 0xffff alone.
TEST_F(MotionLayerTracksTest, TrackMotionNamesTheBankAmongTheFour) {
  c->track[0] = 0;
  MotionLayer* l = c->layers.get();
  c->motion_bank[2] = 0x00640000;
  l->motion = 0x21;
  struct Case {
    uint32_t bank, expected;
  } cases[] = {{0x00640000, 0x221}, {0x00680000, 0x0068ffff}};
  for (const Case& k : cases) {
    l->bank = k.bank;
    EXPECT_EQ(motion_get_track_motion(c, 0), k.expected);
  }
  EXPECT_EQ(motion_get_track_motion(c, 1), 0xffffu);
}

TEST_F(MotionLayerTracksTest, TurnTrackRootTurnsTheDeltaAboutY) {
  c->track[3] = 0;
  MotionLayer* l = c->layers.get();
  l->root_delta[0] = 0;
  l->root_delta[1] = 2;
  l->root_delta[2] = 1;
  motion_turn_track_root(c, 1024, 3);  // a quarter turn
  Vec4 d;
  motion_get_track_root_delta(c, &d, 3);
  // The absolute value leaves the sense of the turn open; only the quarter turn from z onto the x
  // axis is required.
  EXPECT_NEAR(std::fabs(d.x), 1.0f, 1e-4f);
  EXPECT_NEAR(d.y, 2.0f, 1e-6f);
  EXPECT_NEAR(d.z, 0.0f, 1e-4f);
  // The vector still holds the turned delta, whose sum is 1 or 3, so a zero sum shows that the
  // call overwrote it for a track without a layer.
  motion_get_track_root_delta(c, &d, 1);
  EXPECT_EQ(d.x + d.y + d.z, 0.0f);
}

}  // namespace
