#include "enemy_harness.h"

#include "diag/dbg_output.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/object_shared.h"
#include "game/record/game_record.h"
#include "program_startup.h"

namespace enemytest {

Seams g_seams;

void EnemyHarness::SetUp() {
  ASSERT_TRUE(test::program_startup().started);
  // The start-up's class-2 rows are put back after the world's own tables are restored.
  class2_rows_ = obj_descriptor_find(2, 0);
  record_classes = false;
  ObjectWorld::SetUp();
  g_seams = Seams{};
  DbgReportOnceForgetAll();
  game_record_init();
  player = emu::console_static<CharacterObject>(1);
  ASSERT_NE(player, nullptr);
  player->alive = 1;
  player->class_id = 0;
  player->target_class = 3;
  player->hp = player->hp_max = 100;
  player->position = Vec4{0, 0, 0, 1};
  obj_player_set(player);
}

void EnemyHarness::TearDown() {
  obj_player_set(nullptr);
  ObjectWorld::TearDown();
  obj_descriptor_install(2, class2_rows_);
}

EnemyObject* EnemyHarness::make_enemy(uint8_t kind, uint8_t variant, const KindSpec* spec) {
  GameObject* o = obj_create(ObjectCreateParams{2, kind, variant, 1, 0, 0, 0});
  if (o == nullptr) return nullptr;
  EnemyObject* e = enemy_of(o);
  if (spec != nullptr) {
    e->first_call = obj_code_register(spec->init);
    e->per_frame = obj_code_register(spec->main);
    e->post_hook = obj_code_register(spec->extra);
  }
  e->position = Vec4{0, 0, 100, 1};
  return e;
}

void EnemyHarness::frame(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    obj_update_all();
    const bool valid = followed_ != nullptr &&
                       obj_list_find(uint32_t(obj_list_of(2)), followed_, nullptr) != nullptr;
    if (valid) {
      const EnemyObject* e = followed_;
      trace.push_back(TraceRow{e->routine,
                               uint32_t(e->state) | uint32_t(e->sub_state) << 8 |
                                   uint32_t(e->parameter) << 16 | uint32_t(e->step) << 24,
                               e->busy, e->hit_state, e->hp, e->target_level, e->dispose.phase});
    }
    obj_remove_marked_all();
  }
}

void EnemyHarness::hit(EnemyObject* e, const HitSpec& spec) {
  LastHitBlock& h = e->last_hit;
  h = LastHitBlock{};
  h.attack_flags = spec.flags;
  h.attacker = emu::cptr<GameObject>(spec.attacker ? emu::to_addr(spec.attacker) : 0);
  h.damage = spec.damage;
  h.param19 = spec.reaction;
  h.attack_id = spec.attack_id;
  if (spec.attacker) h.attacker_position = spec.attacker->position;
  ++e->hits_taken;
}

}  // namespace enemytest

// The enemy's seams, scripted.
bool enemy_player_pull_flag(GameObject*) { return enemytest::g_seams.pull_flag; }
bool enemy_player_window_flag(GameObject*) { return enemytest::g_seams.window_flag; }
GameObject* enemy_drain_single_target() { return enemytest::g_seams.drain_target; }
int32_t enemy_drain_amount(GameObject*) { return enemytest::g_seams.drain_amount; }
void enemy_feet_setup(GameObject* e) { enemytest::g_seams.feet_setups.push_back(e); }
void enemy_feet_spawn(GameObject* e) { enemytest::g_seams.feet_spawns.push_back(e); }
void enemy_death_start(GameObject* e) { enemytest::g_seams.deaths.push_back(e); }
int32_t enemy_dispose_step(GameObject*) { return enemytest::g_seams.dispose_done; }
int32_t enemy_grab_check(GameObject*) { return enemytest::g_seams.grab_check; }
void enemy_se_voice(GameObject* e, uint32_t) { enemytest::g_seams.voices.push_back(e); }
