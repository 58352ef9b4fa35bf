// The objects the player throws: the arc toward the aim point, the flight's ends (a wall or
// floor, the flight limit, a stream-paced scene), the pieces they shatter into and the hit
// reaction that starts the throw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../object/collision_probe_world.h"
#include "class/c_pause.h"
#include "game/flow/state_words.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/throwables.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::test_model;

constexpr float kFloorY = 20.0f;

class Throwables : public sotest::StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    collision_world_reset();
    player = emu::console_static<CharacterObject>(1);
    ASSERT_NE(player, nullptr);
    std::memset(static_cast<void*>(player), 0, sizeof(CharacterObject));
    player->alive = 1;
    player->position = Vec4{500.0f, 0.0f, 900.0f, 1.0f};
    obj_player_set(player);
  }
  void TearDown() override {
    state_word_a() &= ~kSAEventRuns;
    obj_player_set(nullptr);
    collision_world_reset();
    StageObjWorld::TearDown();
  }
  // The player's model frame stands at (500, aim_y, 900): its point 500 ahead is the aim.
  void aim_at_height(float aim_y) {
    Model* m = test_model(1, 1);
    m->root.row[3] = Vec4{500.0f, aim_y, 900.0f, 1.0f};
    player->model = m;
  }
  static void floor() {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 1024, kFloorY);
    probetest::load_chunk(spec);
  }
  static GameObject* placed(uint8_t kind, Vec4 at, uint32_t parts = 4, uint32_t joints = 4,
                            uint16_t flag = 640) {
    KindCase c;
    c.kind = kind;
    c.position = at;
    c.keys[0] = flag;
    return place(c, test_model(parts, joints));
  }
  static ThrowWork* work(GameObject* o) {
    return reinterpret_cast<ThrowWork*>(o->extra_work.get());
  }
  std::vector<FrameRecord> run(GameObject* o, int n) { return run_posed(o, n, true); }
  // Placed, set up and thrown (the hit reaction's state 1, then the throw's frame).
  GameObject* thrown(uint8_t kind, Vec4 at, uint32_t parts = 4, uint32_t joints = 4,
                     uint16_t flag = 640) {
    GameObject* o = placed(kind, at, parts, joints, flag);
    if (o == nullptr) return nullptr;
    run(o, 1);
    o->state = 1;
    throw_frame = run(o, 1);
    return o;
  }
  static bool ended(const FrameRecord& f) { return !f.alive || f.routine != kRoutineMain; }
  // Ends the object and steps it until it is freed, so that the next one placed is found.
  void gone(GameObject* o) {
    sobj_end(o);
    for (int i = 0; i < 8 && obj_is_valid(o); ++i) run(o, 1);
    ASSERT_FALSE(obj_is_valid(o));
  }

  CharacterObject* player = nullptr;
  std::vector<FrameRecord> throw_frame;
};

TEST_F(Throwables, TheThrowPeaksAtTheApexOfItsAimAndTheFirstFrameFollowsTheArc) {
  struct Case {
    uint8_t kind;
    float aim_y, apex;
  };
  // The aim point raised by 60 is not above the player's y + 250 at 100, so the apex stays at
  // 250; at 300 it is, and the apex lies one above it.
  for (const Case& c : {Case{0x80, 100, 250}, Case{0x80, 300, 361}, Case{0xe1, 100, 250},
                        Case{0xe1, 300, 361}, Case{0x9a, 300, 361}}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " aim " << c.aim_y);
    aim_at_height(c.aim_y);
    GameObject* o = thrown(c.kind, Vec4{500, 0, 500, 1});
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->state, 2);
    const Vec4 v = work(o)->velocity;
    EXPECT_NEAR(v.y * v.y / 2.4f, c.apex, 0.05f);
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_LT(v.z, 0.0f);  // toward the aim point, 500 ahead of the player
    const Vec4 before = o->position;
    run(o, 1);
    EXPECT_NEAR(o->position.x - before.x, v.x, 1e-4f);
    EXPECT_NEAR(o->position.y - before.y, v.y - 1.2f - 0.6f, 1e-4f);
    EXPECT_NEAR(o->position.z - before.z, v.z, 1e-4f);
    gone(o);
  }
}

TEST(ThrowArc, AThrowFromItsApexAtAnAimOnItKeepsAFiniteVelocity) {
  // Aim point raised by 60 onto the apex, the object on it: no rise, no fall, no frames.
  const Vec4 v = throw_velocity(Vec4{0, 250, 0, 1}, Vec4{100, 190, 0, 1}, 0.0f, true);
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  EXPECT_FLOAT_EQ(v.x, 100.0f);  // the whole way in the one frame the flight takes at least
}

TEST_F(Throwables, APotThrownFromAboveItsApexFliesFinitelyUntilTheFloorStopsIt) {
  floor();
  GameObject* o = thrown(0x80, Vec4{500, 600, 500, 1}, 22, 4);
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = run(o, 300);
  int struck = -1;
  for (size_t i = 0; i < f.size() && struck < 0; ++i) {
    ASSERT_TRUE(std::isfinite(f[i].position.x) && std::isfinite(f[i].position.y) &&
                std::isfinite(f[i].position.z))
        << "frame " << i;
    if (f[i].state == 4) struck = int(i);
  }
  ASSERT_GE(struck, 0);
  EXPECT_FLOAT_EQ(f[struck].position.y, kFloorY);
  EXPECT_FLOAT_EQ(work(o)->goal.y, kFloorY);
  // The shatter: its sound, part 0 and part 20 hidden, the others shown as pieces, flying away
  // from where it struck, faster upward.
  ASSERT_GT(f.size(), size_t(struck + 2));
  const FrameRecord& launch = f[struck + 2];
  ASSERT_EQ(launch.sounds.size(), 1u);
  EXPECT_EQ(launch.sounds[0].id, 0x8005u);
  Model* m = o->model.get();
  for (uint32_t p : {0u, 20u}) EXPECT_NE(model_part(m, p)->flags & kPartHidden, 0u) << p;
  EXPECT_EQ(model_part(m, 1)->flags & (kPartHidden | 0x8), 0x8u);
}

TEST_F(Throwables, ShatteredPiecesFlyFromTheGoalOrFromTheCentreWhenThePlayerStoppedIt) {
  struct Case {
    uint8_t kind;
    bool stopped;
  };
  for (const Case& c : {Case{0x80, false}, Case{0x9a, true}}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
    GameObject* o = thrown(c.kind, Vec4{500, 0, 500, 1}, 4, 4);
    ASSERT_NE(o, nullptr);
    work(o)->goal = Vec4{0, -50, 0, 1};
    if (c.stopped) static_cast<ActorObject*>(o)->grab_flags |= 0x4;
    o->state = 4;
    const std::vector<FrameRecord> f = run(o, 2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].state, 5);
    EXPECT_EQ(f[1].sub_state, 1);
    Model* m = o->model.get();
    const Vec4 centre = m->root.row[3];
    for (uint32_t j = 1; j < 4; ++j) {
      const ShatterPiece& p = work(o)->shatter.pieces[j - 1];
      const Vec4 at = model_joint(m, j)->local.row[3];
      if (c.stopped) {
        const float speed =
            std::sqrt(p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] +
                      p.velocity[2] * p.velocity[2]);
        EXPECT_NEAR(speed, 5.0f, 1e-3f) << j;
        EXPECT_GT((at.y - (centre.y + 65.0f)) * p.velocity[1], 0.0f) << j;
      } else {
        const float u[3] = {p.velocity[0] / 5.0f, p.velocity[1] / 6.0f, p.velocity[2] / 5.0f};
        EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0f, 1e-3f) << j;
        const Vec4& g = work(o)->goal;
        EXPECT_GT((at.x - g.x) * u[0] + (at.y - g.y) * u[1] + (at.z - g.z) * u[2], 0.0f) << j;
      }
      EXPECT_FLOAT_EQ(p.accel[1], -1.2f);
      EXPECT_EQ(p.bounces, 2);
    }
    gone(o);
  }
}

TEST_F(Throwables, AStreamPacedSceneEndsAFlyingObjectInThatFrameWithoutPieces) {
  for (uint8_t kind : {0x80, 0x9a, 0xe1}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(kind));
    GameObject* o = thrown(kind, Vec4{500, 0, 500, 1});
    ASSERT_NE(o, nullptr);
    run(o, 2);
    state_word_a() |= kSAEventRuns;
    const std::vector<FrameRecord> f = run(o, 1);
    state_word_a() &= ~kSAEventRuns;
    ASSERT_EQ(f.size(), 1u);
    EXPECT_TRUE(ended(f[0]));
    EXPECT_TRUE(f[0].sounds.empty());
    EXPECT_EQ(f[0].flags & kObjVisible, 0);
    EXPECT_NE(model_part(o->model.get(), 1)->flags & kPartHidden, 0u);
    gone(o);
  }
  // At rest a scene changes nothing.
  GameObject* o = placed(0x80, Vec4{500, 0, 500, 1});
  run(o, 1);
  state_word_a() |= kSAEventRuns;
  EXPECT_FALSE(ended(run(o, 1)[0]));
}

TEST_F(Throwables, WithoutItsStrikeVolumeTheObjectEndsInItsFirstFrame) {
  part_rows = {objtest::end_row()};
  obj_descriptor_install(4, part_rows.data());
  obj_descriptor_install(kDescriptorShared, part_rows.data());
  for (uint8_t kind : {0x80, 0x9a, 0xe1, 0xe2}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(kind));
    GameObject* o = placed(kind, Vec4{500, 0, 500, 1});
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = run(o, 1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_TRUE(ended(f[0]));
    gone(o);
  }
}

TEST_F(Throwables, ACrateThrownIntoOpenSpaceEndsAfter300FramesWithItsFlagSetAtTheThrow) {
  GameObject* o = thrown(0xe1, Vec4{500, 0, 500, 1}, 5, 5, 700);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(throw_frame.size(), 1u);
  EXPECT_EQ(throw_frame[0].flags_set, std::vector<uint32_t>{700});
  EXPECT_EQ(o->sphere_count, 0);
  std::vector<FrameRecord> f = run(o, 300);
  ASSERT_EQ(f.size(), 300u);
  for (const FrameRecord& r : f) {
    ASSERT_FALSE(ended(r));
    ASSERT_TRUE(r.state == 2 || r.state == 3);
  }
  f = run(o, 1);
  EXPECT_TRUE(ended(f[0]));
  for (uint32_t p = 1; p <= 4; ++p)
    EXPECT_NE(model_part(o->model.get(), p)->flags & kPartHidden, 0u) << p;
  gone(o);
  // Thrown once, gone for good: the next visit's crate ends at its set-up.
  o = placed(0xe1, Vec4{500, 0, 500, 1}, 5, 5, 700);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(ended(run(o, 1)[0]));
}

TEST_F(Throwables, ACrateBreaksWhereItStrikesThenFadesAfterItsPiecesFly) {
  floor();
  GameObject* o = thrown(0xe1, Vec4{500, 100, 500, 1}, 5, 5);
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = run(o, 400);
  int struck = -1;
  for (size_t i = 0; i < f.size() && struck < 0; ++i)
    if (f[i].state == 4) struck = int(i);
  ASSERT_GE(struck, 0);
  ASSERT_FALSE(f[struck].sounds.empty());
  EXPECT_EQ(f[struck].sounds[0].id, 0xe105u);
  EXPECT_FLOAT_EQ(work(o)->goal.y, kFloorY);
  // Impact, 180 frames of pieces, 65 frames of fade (alpha 128 down to 0 by 2), then the end.
  int end = -1;
  for (size_t i = struck; i < f.size() && end < 0; ++i)
    if (ended(f[i])) end = int(i);
  EXPECT_EQ(end - struck, 1 + 180 + 65 + 1);
}

TEST_F(Throwables, InFlightTheRootJointTurnsItsYAxisAlongTheTravel) {
  for (uint8_t kind : {0x80, 0xe1}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(kind));
    GameObject* o = thrown(kind, Vec4{500, 0, 500, 1});
    ASSERT_NE(o, nullptr);
    const Vec4 before = o->position;
    run(o, 1);
    const Vec4 move{o->position.x - before.x, o->position.y - before.y, o->position.z - before.z};
    const float length = std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
    ASSERT_GT(length, 0.1f);
    // The object is not turned, so the joint's frame is the travel basis less the position.
    const Mat4& j = model_joint(o->model.get(), 0)->local;
    EXPECT_NEAR(j.row[1].x, move.x / length, 1e-4f);
    EXPECT_NEAR(j.row[1].y, move.y / length, 1e-4f);
    EXPECT_NEAR(j.row[1].z, move.z / length, 1e-4f);
    for (int a = 0; a < 3; ++a) {
      const Vec4& r = j.row[a];
      EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z, 1.0f, 1e-4f) << a;
      const Vec4& n = j.row[(a + 1) % 3];
      EXPECT_NEAR(r.x * n.x + r.y * n.y + r.z * n.z, 0.0f, 1e-4f) << a;
    }
    EXPECT_NEAR(j.row[3].x, 0.0f, 1e-2f);
    EXPECT_NEAR(j.row[3].y, 0.0f, 1e-2f);
    EXPECT_NEAR(j.row[3].z, 0.0f, 1e-2f);
    gone(o);
  }
}

TEST_F(Throwables, TheGrabVolumeIsLiveOnlyOnceTheHitGuardHasRunOut) {
  GameObject* o = placed(0x80, Vec4{500, 0, 500, 1});
  run(o, 1);
  ASSERT_EQ(o->hit_volume_count, 1);
  o->countdown = 2;
  run(o, 1);
  EXPECT_EQ(o->hit_volumes[0]->active, 0);
  run(o, 1);
  EXPECT_NE(o->hit_volumes[0]->active, 0);
}

TEST_F(Throwables, AThrowHitOnAHeldObjectStartsTheThrow) {
  GameObject* o = placed(0x80, Vec4{500, 0, 500, 1});
  run(o, 1);
  auto* part = static_cast<PartObject*>(o->children[0].get());
  ASSERT_NE(part, nullptr);
  ASSERT_GT(part->hit_volume_count, 0);
  auto* a = static_cast<ActorObject*>(o);
  a->grab_flags |= kGrabHeld;
  player->actor_flags = 0x10;  // the player holds on: the release keeps the grab
  part->attack.param19 = 18;   // the throw
  obj_code_call(o->hit_reaction, o);
  EXPECT_EQ(o->state, 0);  // no hit recorded, nothing happens
  hit_record(o, o->hit_volumes[0].get(), part, part->hit_volumes[0].get(), 0, 0, 0, 0);
  o->hits_taken = 1;
  obj_code_call(o->hit_reaction, o);
  EXPECT_EQ(o->state, 1);
  EXPECT_EQ(a->grab_flags & kGrabThrown, kGrabThrown);
}

}  // namespace
