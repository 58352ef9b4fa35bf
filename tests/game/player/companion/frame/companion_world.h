#pragma once
// Companions in the enemies' world (a player at the origin, a flat floor, water), made through
// the program's own creation and stepped through the dispatcher the start-up installs.
#include <gtest/gtest.h>

#include <vector>

#include "class/c_asset.h"
#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/flow/heap.h"
#include "game/object/collision_probe.h"
#include "game/object/object_class.h"
#include "game/player/player_services.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_work.h"
#include "sdk/vu0_types.h"

namespace sbtest {

class CompanionWorld : public enemytest::EnemyHarness {
 protected:
  void SetUp() override {
    EnemyHarness::SetUp();
    // Model-less asset sets of both keys, so that every kind's object can be built.
    asset_init();
    g_System.system_heap = game_heap();
    asset_new(kSbClass, kAssetAny, kAssetAny, 0);
    asset_new(kSbClass, kAssetAny, kAssetAny, 1);
  }
  void TearDown() override {
    destroy_class(kSbClass);
    asset_init();
    EnemyHarness::TearDown();
  }
  // Every object of the class taken out of the manager at once.
  static void destroy_class(uint8_t cls) {
    std::vector<GameObject*> all;
    for (GameObject* o = obj_first(cls); o; o = obj_next()) all.push_back(o);
    for (GameObject* o : all) obj_destroy(o);
    obj_remove_marked_all();
  }
  static SbWork* make_sb(uint8_t kind, float x = 0.0f, float y = 0.0f, float z = 0.0f,
                         uint16_t hidden = 0) {
    SbCreateParams p{};
    p.kind = kind;
    p.pos[0] = x, p.pos[1] = y, p.pos[2] = z;
    p.weapon = 0xff;
    GameObject* o = sb_create(&p);
    if (o == nullptr) return nullptr;
    o->flags |= hidden;
    return sb_of(o);
  }
  // A frame of the companion as the object update runs it.
  static void step(SbWork* w, uint32_t n = 1) {
    for (uint32_t i = 0; i < n; ++i) obj_class_ops(kSbClass).dispatch(w);
  }
  // A floor probe of the character's own, as its body set-up gives one.
  static void give_sb_body(SbWork* w) {
    CollisionBody* body = emu::console_static<CollisionBody>(1);
    ASSERT_NE(body, nullptr);
    collision_body_init(body, 30.0f, 100.0f, -100.0f, &w->position);
    collision_probe_set_owner(body, emu::to_addr(static_cast<GameObject*>(w)));
    w->body = body;
  }
};

}  // namespace sbtest
