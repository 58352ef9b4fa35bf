#pragma once
// Enemies in the object manager's world as the program's start-up installs class 2: a player at
// the origin, scripted answers of the enemy's seams (pull and window flags, the drain, the
// after-death sequence) with recorders, a received-hit helper and a per-frame trace. A KindSpec
// row names a kind's routines, the way the kind suites drive the shared routines.
#include <gtest/gtest.h>

#include <vector>

#include "../game/object/object_world.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_code.h"

namespace enemytest {

struct KindSpec {
  uint8_t kind;
  ObjCodeFn init;
  ObjCodeFn main;
  ObjCodeFn extra;
};

// What the enemy's seams answer and what they were asked.
struct Seams {
  bool pull_flag = false;
  bool window_flag = false;
  GameObject* drain_target = nullptr;
  int32_t drain_amount = 0;
  int32_t dispose_done = 1;
  int32_t grab_check = 0;
  std::vector<GameObject*> deaths;
  std::vector<GameObject*> feet_setups;
  std::vector<GameObject*> feet_spawns;
  std::vector<GameObject*> voices;
};
extern Seams g_seams;

struct HitSpec {
  GameObject* attacker = nullptr;
  int32_t damage = 0;
  uint8_t reaction = 0;
  uint8_t attack_id = 0;
  uint32_t flags = 0;
};

struct TraceRow {
  uint8_t routine;
  uint32_t state_word;  // state, sub-state, parameter, step from the low byte up
  uint8_t busy;
  uint32_t hit_state;
  int32_t hp;
  uint8_t target_level;
  uint8_t dispose_phase;
};

class EnemyHarness : public objtest::ObjectWorld {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An enemy of the kind in the work heap, with the spec's routines when given (as the creator
  // copies them); null when the manager refuses it.
  EnemyObject* make_enemy(uint8_t kind, uint8_t variant = 0, const KindSpec* spec = nullptr);
  // One in-area frame of the manager: every class stepped, the marked objects freed, a trace row
  // for each enemy followed.
  void frame(uint32_t n = 1);
  void follow(EnemyObject* e) { followed_ = e; }
  // Fills the received-hit record and the hit count as the hit test does.
  void hit(EnemyObject* e, const HitSpec& spec);

  CharacterObject* player = nullptr;
  std::vector<TraceRow> trace;

 private:
  const ObjectDescriptor* class2_rows_ = nullptr;
  EnemyObject* followed_ = nullptr;
};

}  // namespace enemytest
