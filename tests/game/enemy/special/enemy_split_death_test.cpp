#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"
#include "game/object/object_manager.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;
using enemytest::g_seams;

constexpr uint8_t kKind = 0x00;
constexpr uint8_t kDeathMotion = 0x01, kLandingMotion = 0x02;
// Motion, effect joint 1, joint 2 attached, no part rows, the landing motion.
const ActLimbDeath kRecord{kDeathMotion, 1, 2, {255, {0, 0}}, {255, {0, 0}}, kLandingMotion};

void nothing(GameObject*) {}
const enemytest::KindSpec kStill{kKind, nothing, nothing, nothing};
// The kind's special-attack reaction runs the split death.
void split_main(GameObject* o) {
  if (o->state == 3 && o->sub_state == 13) enemy_act_split_death(o, &kRecord);
}
const enemytest::KindSpec kSplitting{kKind, nothing, split_main, nothing};

// Six vertices across the model's middle plane: x -2, -1, 0, 0, 1, 2.
constexpr float kXs[6] = {-2, -1, 0, 0, 1, 2};
fixture::ModelChunkSpec across_the_middle() {
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips[0].vertices = 6;
  for (float x : kXs) spec.parts[0].strips[0].positions.insert(
      spec.parts[0].strips[0].positions.end(), {x, 10.0f, 0.0f});
  for (uint32_t j = 0; j < 4; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  return spec;
}

// The strip words the drawing reads for frame buffer b: those its strip block names.
const uint16_t* drawn_words(const Model* m, uint32_t b) {
  const ModelPart* part = model_part(m, 0);
  const auto* q = emu::to_ptr<uint32_t>(part->chain[b].first_strip_block);
  return q != nullptr ? emu::to_ptr<uint16_t>(q[4 * 10 + 1]) : nullptr;
}

class SplitDeath : public EnemyHarness {
 protected:
  EnemyObject* dying(bool with_model, const enemytest::KindSpec* spec = &kStill) {
    EnemyObject* e = make_enemy(kKind, 0, spec);
    if (e == nullptr) return nullptr;
    frame();
    if (with_model) give_model(e, across_the_middle());
    e->position = Vec4{100, 0, 100, 1};
    e->hp = -1;
    enemy_state_set(e, 3, 13);
    hit(e, {player, 10, 0, 50, 0});
    return e;
  }
  // One call, then the frame buffers swap as the drawing does.
  static int32_t step(EnemyObject* e) {
    const int32_t done = enemy_act_split_death(e, &kRecord);
    EXPECT_EQ(e->no_hit_frames, 2);
    g_System.buffer_index ^= 1;
    return done;
  }
  static std::vector<GameObject*> enemies() {
    std::vector<GameObject*> all;
    for (GameObject* o = obj_first(2); o != nullptr; o = obj_next()) all.push_back(o);
    return all;
  }
};

TEST_F(SplitDeath, EachHalfHidesTheOtherSideOfItsOwnCopyAndTheyDriftApart) {
  ASSERT_TRUE(kind_model(kKind, across_the_middle()));
  EnemyObject* e = dying(true);
  ASSERT_NE(e, nullptr);
  const Model* shared = e->model.get();
  const uint16_t* own_words = drawn_words(shared, 0);
  step(e);  // the death starts and asks for its copy
  step(e);  // the copy is registered: the second half is made
  const std::vector<GameObject*> all = enemies();
  ASSERT_EQ(all.size(), 2u);
  auto* clone = enemy_of(all[0] == e ? all[1] : all[0]);
  EXPECT_EQ(clone->state, 3);
  EXPECT_EQ(clone->sub_state, 13);
  EXPECT_EQ(clone->busy, 1);
  EXPECT_TRUE(clone->kind_flags & 0x2);
  step(e);  // the clone's copy is registered: it is cut too
  EXPECT_EQ(e->step, 3);

  for (uint32_t b = 0; b < 2; ++b) {
    const uint16_t* first = drawn_words(e->model.get(), b);
    const uint16_t* second = drawn_words(clone->model.get(), b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (uint32_t v = 0; v < 6; ++v) {
      SCOPED_TRACE(testing::Message() << "buffer " << b << " vertex " << v);
      EXPECT_EQ((first[v] & 0x800) != 0, kXs[v] >= 0.0f);
      EXPECT_EQ((second[v] & 0x800) != 0, kXs[v] <= 0.0f);
    }
  }
  for (uint32_t v = 0; v < 6; ++v) EXPECT_EQ(own_words[v] & 0x800, 0) << "the model is shared";

  // Facing yaw 0 the first half drifts to -x, the second to +x.
  e->angles.y = clone->angles.y = 0;
  enemy_split_mesh(e);
  enemy_split_mesh(clone);
  EXPECT_NEAR(e->move_vel.x, -3.0f, 1e-5);
  EXPECT_NEAR(clone->move_vel.x, 3.0f, 1e-5);
  EXPECT_NEAR(e->move_vel.z, 0.0f, 1e-5);
}

TEST_F(SplitDeath, WithoutASecondHalfTheFirstDiesWholeAndAlone) {
  // The kind has no model asset: the clone gets no model and so no vertex copy.
  EnemyObject* e = dying(true);
  ASSERT_NE(e, nullptr);
  step(e);
  step(e);
  EXPECT_EQ(e->step, 4);
  obj_remove_marked_all();
  EXPECT_EQ(enemies().size(), 1u) << "the clone was destroyed";
  for (uint32_t b = 0; b < 2; ++b) {
    const uint16_t* words = drawn_words(e->model.get(), b);
    ASSERT_NE(words, nullptr);
    for (uint32_t v = 0; v < 6; ++v) EXPECT_EQ(words[v] & 0x800, 0) << b << " " << v;
  }
}

TEST_F(SplitDeath, WithoutAVertexCopyTheMotionPlaysToItsEndUnsplit) {
  FakeMotion motion({{0x0000, 10, {}, {}}, {kDeathMotion, 50, {}, {}}, {kLandingMotion, 5}});
  EnemyObject* e = dying(false, &kSplitting);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(motion.install(e));
  int32_t frames = 0;
  while (frames < 200 && e->routine != kRoutineEnd) {
    frame();
    g_System.buffer_index ^= 1;
    ++frames;
  }
  EXPECT_EQ(e->routine, kRoutineEnd);
  // From frame 27 of 50: the rest of the motion, not one frame.
  EXPECT_GT(frames, 15);
  EXPECT_LT(frames, 30);
  EXPECT_EQ(enemies().size(), 1u) << "no second half";
  EXPECT_TRUE(g_seams.dispose_steps.empty()) << "routine 2 dissolves a body that was not cut";
}

}  // namespace
