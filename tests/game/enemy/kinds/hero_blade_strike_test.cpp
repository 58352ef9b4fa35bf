// The hero's first blade, made by the hero's own equipment set-up, lands a blow on an enemy in
// reach: the hit test, the enemy's reaction and its damage, as the program's frame runs them.
#include <cstring>

#include "class/c_asset.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

// em02 sets its struck volume up with the hit kind the hero's weapons meet.
constexpr uint8_t kEm02 = 0x02;
constexpr uint8_t kBladeKind = 0;
constexpr uint8_t kWeaponAssetKey = 3;
constexpr uint8_t kSwingAction = 74;
constexpr int32_t kRow74Damage = 0x46;
constexpr int32_t kChargePct[4] = {100, 105, 115, 130};

class HeroBladeStrike : public KindWorld {
 protected:
  // The blade's file as the weapon parts' asset key names it: one joint at the part's origin.
  bool blade_model() {
    fixture::ModelChunkSpec spec;
    spec.joints.push_back({255, 2, 0, 0, 0});
    if (!class_model(4, kBladeKind, spec)) return false;  // also gives the sets their heap
    const fixture::Bytes chunk = fixture::model_chunk(spec);
    void* at = emu::console_static_bytes(chunk.size(), 16);
    if (at == nullptr) return false;
    std::memcpy(at, chunk.data(), chunk.size());
    return asset_register(emu::to_addr(at), 132, 4, kBladeKind, 0, 0, kWeaponAssetKey) == 1;
  }
  // Frames as the game's area frame runs them: the volume list emptied, every object stepped,
  // the hit test and the hit reactions.
  void area_frame() {
    hit_volume_list_clear();
    frame();
    hit_volume_test_all();
    hit_reactions_run();
  }
};

TEST_F(HeroBladeStrike, TheSwingTakesTheRowsScaledDamageOffTheEnemy) {
  obj_pools_init();
  ASSERT_TRUE(blade_model());
  EnemyObject* e = spawn(kEm02);
  ASSERT_NE(e, nullptr);

  // The hero: its blade from its own equipment set-up, a charge held, swinging with action 74
  // whose motion key carries the attack window.
  CharacterBlock* b = pl_block_of(player);
  b->charge_rank = 1;
  b->charge_time = 0x7fff;
  const int32_t charge = pl_charge_level(player);
  ASSERT_GT(charge, 0);
  player->attack_level = 120;
  pl00_equip_setup(player, kBladeKind, 0);
  PartObject* blade = part_find(player, kBladeKind, 0);
  ASSERT_NE(blade, nullptr);
  ASSERT_NE(blade->model.get(), nullptr);
  auto* motion_now = emu::console_static<MotionController>(1);
  ASSERT_NE(motion_now, nullptr);
  player->motion_links.motion_current = motion_now;
  pl_actor(player)->action_code = kSwingAction;
  // Just short of the enemy: the blade reaches from 20 to 57 ahead of the hand.
  player->position = Vec4{kEnemyAt.x, 0.0f, kEnemyAt.z - 40.0f, 1.0f};
  player->prev_position = player->position;
  area_frame();  // the blade's first frame
  ASSERT_EQ(blade->routine, kRoutineMain);

  const int32_t hp = e->hp;
  motion_now->prev_event = 0x80000000;
  uint32_t n = 0;
  while (e->hp == hp && n++ < 4) area_frame();
  const int32_t scaled = kChargePct[charge] * kRow74Damage / 100;
  EXPECT_EQ(hp - e->hp, 120 * scaled / 100);
}

}  // namespace
}  // namespace kindtest
