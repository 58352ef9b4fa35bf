/*
 * Checks how a held stage object answers a throw and a release, through its grab_flags and the
 * return values. The fixture creates the object from a one-kind descriptor table and registers a
 * player, so a test only sets the flags and hit values that the calls read.
 */
#include <gtest/gtest.h>

#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;

class Grab : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    // A prop that the player can hold by its one hit volume; the throwable kinds' own code,
    // which lays their volumes, is not here.
    rows = {objtest::test_row(5, kProp, 1), objtest::end_row()};
    // Installed before stage_obj_create, which needs the kind's descriptor.
    obj_descriptor_install(5, rows.data());
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    obj_player_set(player);
    s = static_cast<ActorObject*>(stage_obj_create(StageObjPlacement{5, kProp, 0}));
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override {
    obj_player_set(nullptr);
    StageObjWorld::TearDown();
  }
  static constexpr uint8_t kProp = 1;
  std::vector<ObjectDescriptor> rows;
  CharacterObject* player = nullptr;
  ActorObject* s = nullptr;
};

TEST_F(Grab, ThrowWhileGrabbedAnswersTwoAndOtherHitsNothing) {
  s->grab_flags = kGrabHeld;
  s->last_hit.param19 = 17;
  EXPECT_EQ(obj_grab_by_player(s), 0);
  // Only param19 separates the two hits: 17 changes nothing, while 18 adds the thrown flag beside
  // the held one.
  s->last_hit.param19 = 18;
  EXPECT_EQ(obj_grab_by_player(s), 2);
  EXPECT_EQ(s->grab_flags, kGrabHeld | kGrabThrown);
}

TEST_F(Grab, ReleaseHoldsWhileThePlayerHoldsOn) {
  s->grab_flags = kGrabHeld;
  hit_volume_set_flags(s, kGrabVolumeFlag);
  player->actor_flags = 0x10;
  EXPECT_EQ(obj_grab_release(s), 1);
  EXPECT_EQ(s->grab_flags, kGrabHeld);
  // With bit 0x10 gone the release goes through, clearing grab_flags and the volume's grab flag
  // together.
  player->actor_flags = 0;
  EXPECT_EQ(obj_grab_release(s), 0);
  EXPECT_EQ(s->grab_flags, 0);
  ASSERT_GT(s->hit_volume_count, 0);
  EXPECT_EQ(s->hit_volumes[0]->flags & kGrabVolumeFlag, 0u);
}

}  // namespace
