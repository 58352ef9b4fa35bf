#pragma once
// Enemies of kind 0 whose kind main runs the action step under test once a frame, on scripted
// motions played by their own layered controller, with a trace of what each frame left.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "class/c_motion.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/object/object_manager.h"

namespace acttest {

using enemytest::FakeMotion;
using enemytest::g_seams;
using enemytest::KindSpec;
using enemytest::MotionScript;

using StepFn = std::function<int32_t(GameObject*)>;

// What a frame left: track 0's frame before the step, the step's answer, track 0's motion word, frame and blend, and the enemy.
struct Seen {
  int32_t before;  // track 0's frame before the step ran
  int32_t answer;
  uint32_t motion;
  int32_t frame;
  float blend;
  uint8_t busy;
  uint32_t hit_state;
  uint8_t target_level;
  uint8_t step;
  uint8_t routine;
  int16_t yaw;
};

inline FakeMotion* g_motion = nullptr;
inline StepFn g_step;
inline std::vector<Seen>* g_seen = nullptr;

inline MotionLayer* track0(GameObject* o) {
  auto* c = static_cast<MotionControllerLayers*>(o->motion_links.motion_current.get());
  return c != nullptr && c->kind == 1 ? motion_track_layer(c, 0) : nullptr;
}

// The set-up of a kind: the motions bound and the first one started. The floor probe stays off:
// these enemies stand in the air, and the steps under test that use it switch it themselves.
inline void act_init(GameObject* o) {
  ASSERT_TRUE(g_motion->install(o));
  ASSERT_TRUE(g_motion->start(o, 0x0000));
  enemy_of(o)->coll_flags |= 1u;
}
inline void act_main(GameObject* o) {
  if (!g_step) return;
  auto* c = static_cast<MotionControllerLayers*>(o->motion_links.motion_current.get());
  const int32_t before = c ? motion_get_frame(c, 0) : -1;
  const int32_t answer = g_step(o);
  const MotionLayer* l = track0(o);
  const EnemyObject* e = enemy_of(o);
  g_seen->push_back(Seen{before, answer, c ? motion_get_track_motion(c, 0) : 0xffffu,
                         c ? motion_get_frame(c, 0) : -1, l ? l->blend_total : -1.0f, e->busy,
                         e->hit_state, e->target_level, e->step, e->routine, e->angles.y});
}
inline const KindSpec kActor{0x00, act_init, act_main, nullptr};

class ActionSteps : public enemytest::EnemyHarness {
 protected:
  void SetUp() override {
    EnemyHarness::SetUp();
    g_seen = &seen;
  }
  void TearDown() override {
    g_step = nullptr;
    g_motion = nullptr;
    g_seen = nullptr;
    EnemyHarness::TearDown();
  }
  // An enemy on the scripted motions, through its set-up frame; the step not yet running.
  EnemyObject* make(FakeMotion* motion) {
    g_motion = motion;
    g_step = nullptr;
    EnemyObject* e = make_enemy(0x00, 0, &kActor);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    frame();
    follow(e);
    return e;
  }
  // The state word written as a kind's sub-state does, then the step for n frames.
  void run(EnemyObject* e, StepFn step, uint32_t n, uint8_t state = 1, uint8_t sub_state = 0) {
    enemy_state_set(e, state, sub_state);
    g_step = std::move(step);
    frame(n);
  }
  bool listed(const GameObject* o) const {
    return obj_list_find(uint32_t(obj_list_of(2)), o, nullptr) != nullptr;
  }
  // Frames (indices into seen) on which the step answered non-zero.
  std::vector<size_t> answered() const {
    std::vector<size_t> at;
    for (size_t i = 0; i < seen.size(); ++i)
      if (seen[i].answer != 0) at.push_back(i);
    return at;
  }

  std::vector<Seen> seen;
};

}  // namespace acttest
