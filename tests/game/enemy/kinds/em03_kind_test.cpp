// em03: the distance bands, the chance masks by difficulty, the attacker limit, the powered
// combos and walk, the drop's landing and its end over a pit, a swing's shake key, the weapon
// ring, and kind 0x31's screen module through a stand-in module list.
#include <cstring>
#include <vector>

#include "base/rand.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em03.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_screen.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/part/wpac.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

constexpr uint8_t kPlayerDown = 19;  // state class 7
constexpr uint16_t kMotionFrames120 = 120;

class Em03 : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    // Long enough for the combos' chain frames and the throw's frame 73.
    motion = enemytest::FakeMotion(every_motion(kMotionFrames120));
  }
  void TearDown() override {
    em03_screen_modules_set(nullptr);
    KindWorld::TearDown();
  }
  // An em03 out of its appearance, standing and targeting the player ahead.
  EnemyObject* standing(uint8_t kind, float ahead = 1000.0f) {
    EnemyObject* e = spawn(kind, 0, ahead);
    if (e == nullptr) return nullptr;
    e->target = player;
    e->target_point = &player->position;
    enemy_target_measure(e);
    e->busy = 0;
    enemy_think_set(e, 1);
    enemy_state_set(e, 0);
    return e;
  }
  void engage_slot(EnemyObject* e) {
    TargetTable* t = target_table();
    for (auto& s : t->player.slots) s = TargetAttacker{};
    t->player.slots[0] = TargetAttacker{400.0f, emu::cptr<GameObject>(e)};
    t->engaged_enemy_count = 0;
  }
  // An em03 whose drop appearance (state 4, sub-state 3) has started `height` above the floor;
  // null when it did not.
  EnemyObject* dropping(uint8_t spawn_mode, float ahead, float height) {
    EnemyObject* e = spawn(kEm03Kind, spawn_mode, ahead, height);
    if (e == nullptr) return nullptr;
    run();
    return e->state == 4 && e->sub_state == 3 ? e : nullptr;
  }
  void at_distance(EnemyObject* e, float d) {
    place_player(e, d);
    enemy_target_measure(e);
  }
};

TEST_F(Em03, BandEdgesMoveWithTheJitter) {
  struct Case {
    uint32_t jitter;  // 0-3: 0, 20, 40 or 60
    float distance;
    uint8_t band;
  };
  const Case cases[] = {{0, 699.0f, 2}, {0, 700.0f, 3}, {3, 259.0f, 0}, {3, 260.0f, 1},
                        {0, 199.0f, 0}, {0, 200.0f, 1}, {1, 419.0f, 1}, {1, 420.0f, 2}};
  EnemyObject* e = standing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    at_distance(e, c.distance);
    enemytest::script_fast_random(c.jitter << 8);
    EXPECT_EQ(em03_band(e), c.band) << "distance " << c.distance << " jitter " << c.jitter;
  }
}

// Over the 32 values of rand & 31, by difficulty: a far target (band 2) is attacked on the
// attack chance alone, the unpowered enemy otherwise walks up.
TEST_F(Em03, AttackChancePassesSixteenToTwentyEightByDifficulty) {
  const uint32_t want[4] = {16, 20, 24, 28};
  for (uint8_t d = 0; d < 4; ++d) {
    game_record().difficulty = d;
    EnemyObject* e = standing(kEm03Kind, 500.0f);
    ASSERT_NE(e, nullptr);
    engage_slot(e);
    uint32_t attacks = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
      script_rand({bit, 0});
      em03_attack_gate(e, 1, 2);
      attacks += e->state == 2;
      if (e->state != 2) {
        EXPECT_EQ(e->state, 0);
        EXPECT_EQ(e->sub_state, 1);
        EXPECT_EQ(em03_work(e)->seq_first, em03_seq_word(kEm03SeqMove + 1));
      }
    }
    EXPECT_EQ(attacks, want[d]) << "difficulty " << int(d);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em03, DownedPlayerBlowOfKindThreePassesZeroToEightByDifficulty) {
  const uint32_t want[4] = {0, 2, 5, 8};
  for (uint8_t d = 0; d < 4; ++d) {
    game_record().difficulty = d;
    EnemyObject* e = standing(kEm03Kind, 250.0f);
    ASSERT_NE(e, nullptr);
    player->state = kPlayerDown;
    ASSERT_EQ(em03_player_state(e), 1);
    uint32_t blows = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
      enemy_state_set(e, 0);
      script_rand({bit, 1});
      const int32_t r = em03_downed_blow(e);
      blows += r;
      if (r) EXPECT_EQ(em03_work(e)->seq_first, em03_seq_word(kEm03SeqAttack + 8)) << "slam";
    }
    EXPECT_EQ(blows, want[d]) << "difficulty " << int(d);
    player->state = 0;
    enemy_remove(e);
    frame(2);
  }
}

// At difficulty 0 the limit for a target of kind byte other than 2 is 0: one enemy already
// engaged on the target is too many, and the enemy walks up instead.
TEST_F(Em03, AtDifficultyZeroOnlyAnUnsharedTargetIsAttacked) {
  game_record().difficulty = 0;
  struct Case {
    uint32_t sharing;
    uint8_t band;
    uint8_t state;
    uint32_t seq;
  };
  const Case cases[] = {
      {0, 0, 2, em03_seq_word(kEm03SeqAttack + 0)},
      {1, 0, 0, em03_seq_word(kEm03SeqMove + 2)},
      {1, 1, 0, em03_seq_word(kEm03SeqMove + 1)},
      {1, 3, 0, em03_seq_word(kEm03SeqMove + 1)},
  };
  EnemyObject* e = standing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(player->kind, 2);
  for (const Case& c : cases) {
    engage_slot(e);
    TargetTable* t = target_table();
    t->engaged_enemies[0] = emu::cptr<GameObject>(e);
    t->engaged_enemy_count = uint8_t(c.sharing);
    ASSERT_EQ(target_count_sharing(e), c.sharing);
    // The attack and near chances pass, then the band's pick 0.
    script_rand({0, 0, 0});
    em03_attack_gate(e, 1, c.band);
    EXPECT_EQ(e->state, c.state) << "sharing " << c.sharing << " band " << int(c.band);
    EXPECT_EQ(em03_work(e)->seq_first, c.seq) << "sharing " << c.sharing << " band " << int(c.band);
    if (c.state == 0) EXPECT_EQ(e->sub_state, 1);
  }
  target_table()->engaged_enemy_count = 0;
}

TEST_F(Em03, PoweredEnemyPlaysAComboWhenItsPlainChanceFails) {
  game_record().difficulty = 1;
  struct Case {
    uint8_t kind;
    uint32_t plain_draw;  // 12 of 32 pass at difficulty 1
    uint32_t r;
    uint32_t seq;
  };
  const Case cases[] = {
      {kEm03Kind, 31, 1, em03_seq_word(kEm03SeqComboB)},
      {kEm03Kind, 31, 3, em03_seq_word(kEm03SeqComboB)},
      {kEm31Kind, 31, 3, em03_seq_word(kEm03SeqComboC)},
      {kEm31Kind, 31, 2, em03_seq_word(kEm03SeqComboA)},
      // The plain pick kept: band 1's pick 0, powered, is the swing of entry 4.
      {kEm03Kind, 0, 3, em03_seq_word(kEm03SeqAttack + 4)},
  };
  for (const Case& c : cases) {
    EnemyObject* e = standing(c.kind);
    ASSERT_NE(e, nullptr);
    em03_work(e)->powered = 1;
    script_rand({0, c.plain_draw, c.r});
    em03_attack_choose(e, true, 1);
    EXPECT_EQ(e->state, 2);
    EXPECT_EQ(em03_work(e)->seq_first, c.seq) << "kind " << int(c.kind) << " r " << c.r;
    enemy_remove(e);
    frame(2);
  }
  // Combo C: the swing 0:96, then the weapon throw of type 9.
  const Em03SeqStep* c0 = em03_step_of(em03_seq_word(Em03Combos31[3]));
  const Em03SeqStep* c1 = em03_step_of(em03_seq_word(Em03Combos31[3], 1));
  ASSERT_TRUE(c0 != nullptr && c1 != nullptr);
  EXPECT_EQ(c0->motion, 96);
  EXPECT_EQ(c1->motion, 89);
  EXPECT_EQ(c1->type, 9);
}

// A combo's second step starts at the chain frame with its own motion, and the sequence ends
// when that motion does.
TEST_F(Em03, ComboChainsIntoItsSecondStepAtTheChainFrame) {
  EnemyObject* e = standing(kEm03Kind, 1500.0f);
  ASSERT_NE(e, nullptr);
  Em03Work* w = em03_work(e);
  w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqComboA);
  e->busy = 1;
  enemy_state_set(e, 2, 0);
  std::vector<uint32_t> motions;
  uint32_t n = 0;
  for (; n < 400 && e->busy != 0; ++n) {
    run();
    const uint32_t m = motion_of(e);
    if (motions.empty() || motions.back() != m) motions.push_back(m);
    if (m == 96 && w->seq_cur == em03_seq_word(kEm03SeqComboA, 1)) EXPECT_EQ(e->hit_param, 4);
  }
  EXPECT_EQ(motions, (std::vector<uint32_t>{95, 96}));
  EXPECT_EQ(e->busy, 0) << "still busy after " << n << " frames";
}

TEST_F(Em03, ApproachWalkIsFasterWhenPowered) {
  for (uint8_t powered : {0, 1}) {
    EnemyObject* e = standing(kEm03Kind, 1500.0f);
    ASSERT_NE(e, nullptr);
    Em03Work* w = em03_work(e);
    w->powered = powered;
    w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqMove + 1);
    e->busy = 1;
    enemy_state_set(e, 0, 1);
    run();
    EXPECT_EQ(motion_of(e), 32u);
    auto* l = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
    EXPECT_EQ(motion_get_speed(l, 0), powered ? 464 : 256);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em03, TurnedTargetNearbyBringsTheSwingOnlyOnTheTopThreeDraws) {
  struct Case {
    uint32_t draw;
    uint8_t sub_state;
  };
  for (const Case c : {Case{29, 2}, Case{28, 1}, Case{0, 1}}) {
    EnemyObject* e = standing(kEm03Kind, 300.0f);
    ASSERT_NE(e, nullptr);
    // The player stands behind the enemy and faces it.
    obj_set_yaw_matrix(e, 2048);
    player->angles.y = 0;
    enemy_target_measure(e);
    ASSERT_TRUE(em03_target_turned(e));
    script_rand({c.draw});
    em03_think(e);
    EXPECT_EQ(e->state, 2);
    EXPECT_EQ(e->sub_state, c.sub_state) << "draw " << c.draw;
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em03, SwingKeyShakesTheScreen) {
  std::vector<enemytest::MotionScript> m = every_motion(kMotionFrames120);
  m[81].keys.assign(kMotionFrames120, 0);
  m[81].keys[10] = 0x10;
  motion = enemytest::FakeMotion(m);
  EnemyObject* e = standing(kEm03Kind, 1500.0f);
  ASSERT_NE(e, nullptr);
  Em03Work* w = em03_work(e);
  w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqAttack + 0);
  e->busy = 1;
  enemy_state_set(e, 2, 0);
  g_seams.shakes.clear();
  run(40);
  ASSERT_EQ(g_seams.shakes.size(), 1u);
  EXPECT_EQ(g_seams.shakes[0].mode, 0);
  EXPECT_EQ(g_seams.shakes[0].x, 0);
  EXPECT_EQ(g_seams.shakes[0].y, 0x400);
  EXPECT_EQ(g_seams.shakes[0].frames, 32);
}

// Kind 0x31 powers up at its first think: the power-up motion, the weapon part marked, then the
// loop sound at joint 16 for as long as the power lasts.
TEST_F(Em03, Em31PowersUpAtItsFirstThinkAndKeepsTheLoopSoundWhilePowered) {
  EnemyObject* e = standing(kEm31Kind);
  ASSERT_NE(e, nullptr);
  PartObject* weapon = part_create(e, kEm31WeaponKind, 0, 1, 0, 0, 0);
  ASSERT_NE(weapon, nullptr);
  Em03Work* w = em03_work(e);
  g_seams.sounds.clear();
  run();
  EXPECT_EQ(e->state, 0);
  EXPECT_EQ(e->sub_state, 2);
  EXPECT_EQ(motion_of(e), 94u);
  EXPECT_EQ(e->kind_switch, 1);
  uint32_t n = 0;
  for (; n < 200 && !w->powered; ++n) run();
  ASSERT_EQ(w->powered, 1) << "after " << n << " frames";
  EXPECT_EQ(weapon->parameter, 1);
  EXPECT_EQ(e->kind_switch, 0);
  auto loops = [&](bool stop) {
    uint32_t k = 0;
    for (const auto& c : g_seams.sounds) k += c.id == 0x23000302u && c.stop == stop;
    return k;
  };
  EXPECT_EQ(loops(false), 1u) << "started the frame the power came";
  e->busy = 1;  // no further think
  run(3);
  EXPECT_EQ(loops(false), 4u) << "repeated every frame";
  EXPECT_EQ(loops(true), 0u);
  w->powered = 0;
  run();
  EXPECT_EQ(loops(true), 1u);
  EXPECT_EQ(w->loop_sound, 0);
}

TEST_F(Em03, LongDropLandsOnTheFloorItReaches) {
  EnemyObject* e = dropping(0x03, 3000.0f, 3000.0f);
  ASSERT_NE(e, nullptr);
  for (uint32_t n = 0; n < 120 && e->state == 4; ++n) run();
  EXPECT_EQ(e->state, 0);
  EXPECT_NEAR(e->position.y, 0.0f, 0.01f);
  EXPECT_EQ(e->target_level, 3);
  EXPECT_EQ(e->no_hit_frames, 0);
  EXPECT_EQ(em03_work(e)->dropping, 0);
}

TEST_F(Em03, DropWithNoFloorEndsTheEnemyWithinTheCap) {
  EnemyObject* e = spawn(kEm03Kind, 0x03, 3000.0f, 150.0f);
  ASSERT_NE(e, nullptr);
  // Far off the floor's grid: nothing under it.
  e->position.x = e->prev_position.x = 20000.0f;
  uint32_t n = 0;
  for (; n < 400 && e->routine == kRoutineMain; ++n) run();
  EXPECT_LE(n, 245u) << "still falling at " << e->position.y;
  EXPECT_EQ(e->hp, -1);
  EXPECT_EQ(e->routine, 2) << "the death has started";
  for (n = 0; n < 1200 && listed(e); ++n) run();
  EXPECT_FALSE(listed(e)) << "never freed";
}

// A drop from hiding (spawn-mode nibble 3: 300) hangs hidden until the target is within 300
// across the floor, then shows itself and falls.
TEST_F(Em03, ADropFromHidingShowsItselfAndFallsOnceTheTargetIsWithinItsReach) {
  EnemyObject* e = dropping(0x33, 3000.0f, 3000.0f);
  ASSERT_NE(e, nullptr);
  for (float d : {3000.0f, 301.0f}) {
    place_player(e, d);
    run(3);
    EXPECT_FALSE(e->flags & kObjVisible) << "target " << d << " away";
    EXPECT_EQ(e->position.y, 3000.0f) << "target " << d << " away";
  }
  place_player(e, 300.0f);
  run();
  EXPECT_TRUE(e->flags & kObjVisible) << "shown as the fall starts";
  run(3);
  EXPECT_LT(e->position.y, 3000.0f);
  for (uint32_t n = 0; n < 200 && e->state == 4; ++n) run();
  EXPECT_EQ(e->state, 0) << "landed";
  EXPECT_TRUE(e->flags & kObjVisible);
}

// A placed enemy hanging in hiding gives up waiting after 600 frames and drops anyway.
TEST_F(Em03, APlacedDropFromHidingFallsAfterSixHundredFramesWithTheTargetFar) {
  EnemyObject* e = dropping(0x33, 3000.0f, 3000.0f);
  ASSERT_NE(e, nullptr);
  e->placed_flags = 1;
  uint32_t n = 0;  // frames after the one the drop started on
  for (; n < 700 && !(e->flags & kObjVisible); ++n) run();
  EXPECT_EQ(n, 600u);
}

// A fresh instance of the id owned by the object, as effect_create hands one out.
EffectInstance* instance(uint32_t id, GameObject* owner) {
  EffectInstance* e = emu::console_static<EffectInstance>(1);
  if (e == nullptr) return nullptr;
  e->id = id;
  e->category = 0x40000;
  e->owner = owner;
  return e;
}

TEST_F(Em03, WeaponRingLivesThirtyOneFramesGrowingAndWidening) {
  EnemyObject* e = standing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  EffectInstance* ring = instance(0x00ff0014, e);
  ASSERT_NE(ring, nullptr);
  uint32_t n = 0;
  while (n < 100 && !(ring->flags & kEffectKillAfter)) {
    em03_fx_update(ring);
    ++n;
    if (ring->flags & kEffectKillAfter) break;
    EXPECT_FLOAT_EQ(em03_fx_fields(ring).size, -90.0f + 4.0f * float(n)) << "frame " << n;
    EXPECT_FLOAT_EQ(em03_fx_fields(ring).radius, 1.25f * float(n)) << "frame " << n;
  }
  EXPECT_EQ(n, 31u);

  EffectInstance* second = instance(0x00ff0014, e);
  ASSERT_NE(second, nullptr);
  em03_fx_update(second);
  ASSERT_FALSE(second->flags & kEffectKillAfter);
  e->flags |= 0x8;
  em03_fx_update(second);
  EXPECT_TRUE(second->flags & kEffectKillAfter) << "the owner is being freed";
  e->flags &= ~0x8;
}

// The glow round a spinning weapon starts at an alpha of 0x60-0x7f and, once the weapon goes,
// loses 16 a frame and ends on the frame it would fall below 16.
TEST_F(Em03, TheSpinGlowFadesFromItsStartingAlphaBySixteenAFrameOnceItsWeaponGoes) {
  EnemyObject* e = standing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    mt_seed(seed);
    EffectInstance* glow = instance(0x01ff0114, e);
    ASSERT_NE(glow, nullptr);
    em03_fx_update(glow);
    const uint32_t alpha = glow->colour >> 24;
    EXPECT_GE(alpha, 0x60u) << "seed " << seed;
    EXPECT_LE(alpha, 0x7fu) << "seed " << seed;
    e->flags |= 0x8;
    uint32_t n = 0;
    while (n < 20 && !(glow->flags & kEffectKillAfter)) {
      em03_fx_update(glow);
      ++n;
    }
    EXPECT_EQ(n, alpha / 16 + 1) << "seed " << seed;
    e->flags &= ~0x8;
  }
}

// The impact burst lays its trail at every other step of 1/150 below the far end of the segment.
TEST_F(Em03, ImpactBurstLaysSeventyFiveTrailParticles) {
  EnemyObject* e = standing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  EffectInstance* burst = instance(0x06ff0002, e);
  ASSERT_NE(burst, nullptr);
  em03_fx_update(burst);
  auto* pool = emu::to_ptr<ParticlePool>(burst->buffer);
  ASSERT_NE(pool, nullptr);
  uint32_t live = 0;
  for (uint16_t i = pool->active_head; i != kParticleNone && live <= pool->count; ++live)
    i = particle_entry(pool, i)->next;
  EXPECT_EQ(live, 75u);
}

// A module list of one slot, or of none.
struct ModuleList {
  static ScreenEffectModule* slot;
  static bool full;
  static bool used;
  static ScreenEffectModule* find(int32_t kind, ScreenEffectModule* after) {
    return used && after == nullptr && slot->kind == kind ? slot : nullptr;
  }
  static ScreenEffectModule* add(int32_t kind, int32_t) {
    if (full || used) return nullptr;
    used = true;
    *slot = ScreenEffectModule{};
    slot->kind = uint8_t(kind);
    return slot;
  }
};
ScreenEffectModule* ModuleList::slot = nullptr;
bool ModuleList::full = false;
bool ModuleList::used = false;
const Em03ScreenModules kModuleDouble{ModuleList::find, ModuleList::add};

class Em31Screen : public Em03 {
 protected:
  void SetUp() override {
    Em03::SetUp();
    ModuleList::slot = emu::console_static<ScreenEffectModule>(1);
    ModuleList::full = false;
    ModuleList::used = false;
    em03_screen_modules_set(&kModuleDouble);
  }
  // An em31 carrying its weapon part.
  EnemyObject* em31() {
    EnemyObject* e = standing(kEm31Kind);
    if (e == nullptr) return nullptr;
    wpad = part_create(e, kEm31WeaponKind, 0, 1, 0, 0, 0);
    if (wpad != nullptr) give_model(wpad, 4);
    return e;
  }
  PartObject* wpad = nullptr;
};

TEST_F(Em31Screen, ModuleFadesByFourAndSwitchesOffOnceAllBytesAreLow) {
  EnemyObject* e = em31();
  ASSERT_NE(e, nullptr);
  ASSERT_NE(wpad, nullptr);
  em03_screen_upkeep(e);
  Em03Work* w = em03_work(e);
  ASSERT_EQ(w->screen_module, emu::to_addr(ModuleList::slot)) << "attached to a new module";
  EXPECT_EQ(ModuleList::slot->priority, 2);
  EXPECT_EQ(em03_part_mode_last().value, 2);
  Em03ScreenView& v = em03_screen_view(ModuleList::slot);
  ModuleList::slot->enable = 1;
  v.colour = 0x0b0a0604;
  em03_screen_upkeep(e);
  EXPECT_EQ(v.colour, 0x07060204u) << "a byte below 5 stays";
  EXPECT_EQ(ModuleList::slot->enable, 1);
  v.colour = 0x07060201;
  em03_screen_upkeep(e);
  EXPECT_EQ(v.colour, 0x03020201u);
  EXPECT_EQ(ModuleList::slot->enable, 0) << "all four bytes below 4";
}

TEST_F(Em31Screen, ThrowsGlowReachesTheModuleInTheSameFrame) {
  EnemyObject* e = em31();
  ASSERT_NE(e, nullptr);
  em03_screen_upkeep(e);
  Em03Work* w = em03_work(e);
  ASSERT_NE(w->screen_module, 0u);
  w->powered = 1;
  e->busy = 1;
  enemy_state_set(e, 2, 3);
  run();
  EXPECT_EQ(w->throwing, 1);
  EXPECT_EQ(w->glow_colour, 0x7f675d53u);
  EXPECT_EQ(em03_screen_view(ModuleList::slot).colour, 0x7f675d53u);
  EXPECT_EQ(ModuleList::slot->enable, 1);
  const uint32_t before = obj_count(4, 0xac, kObjMatchAny);
  for (uint32_t n = 0; n < 200 && w->throwing; ++n) run();
  EXPECT_EQ(obj_count(4, 0xac, kObjMatchAny), before + 1) << "the wave left once";
  EXPECT_EQ(w->glow_colour, 0u);
}

TEST_F(Em31Screen, NoFreeSlotFailsTheAttachAndPutsTheDrawModeBack) {
  ModuleList::full = true;
  EnemyObject* e = em31();
  ASSERT_NE(e, nullptr);
  const uint32_t calls = em03_part_mode_calls();
  em03_screen_upkeep(e);
  EXPECT_EQ(em03_work(e)->screen_module, 0u);
  EXPECT_EQ(em03_part_mode_calls(), calls + 3) << "marked for 2, then 3, then back";
  EXPECT_EQ(em03_part_mode_last().value, 0);
  em03_screen_upkeep(e);
  EXPECT_EQ(em03_part_mode_calls(), calls + 6) << "tried again the next frame";
  ModuleList::full = false;
  em03_screen_upkeep(e);
  EXPECT_NE(em03_work(e)->screen_module, 0u);
}

// A module of the first parameter is the em31's first choice; one left with the second
// parameter is taken as the second and keeps it, and the weapon's mark follows.
TEST_F(Em31Screen, AModuleLeftWithTheSecondParameterIsTakenAsTheSecond) {
  for (uint8_t left : {uint8_t(2), uint8_t(3)}) {
    ModuleList::used = true;
    *ModuleList::slot = ScreenEffectModule{};
    ModuleList::slot->kind = 9;
    ModuleList::slot->priority = left;
    EnemyObject* e = em31();
    ASSERT_NE(e, nullptr);
    em03_screen_upkeep(e);
    EXPECT_EQ(em03_work(e)->screen_module, emu::to_addr(ModuleList::slot)) << int(left);
    EXPECT_EQ(ModuleList::slot->priority, left);
    EXPECT_EQ(em03_part_mode_last().value, left);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// The floor probe reaches 170 above the feet: a floor raised to within that reach lifts the
// standing enemy onto it, one raised past it is not taken for the floor.
TEST_F(Em03, AFloorWithinTheProbesReachAboveLiftsTheEnemy) {
  struct Case {
    float floor;
    bool lifted;
  };
  for (const Case c : {Case{160.0f, true}, Case{180.0f, false}}) {
    EnemyObject* e = standing(kEm03Kind);
    ASSERT_NE(e, nullptr);
    flat_floor(c.floor);
    run(3);
    if (c.lifted)
      EXPECT_FLOAT_EQ(e->position.y, c.floor);
    else
      EXPECT_LT(e->position.y, c.floor) << "floor at " << c.floor;
    enemy_remove(e);
    frame(2);
    flat_floor(0.0f);
  }
}

// Knocked down from the side against a wall, the enemy lies on the side the wall fall leaves
// it on: a down attack then plays that side's motion, whatever an earlier fall left behind.
TEST_F(Em03, AWallFallFromTheSideLeavesItsOwnSideForTheDownAttack) {
  constexpr uint32_t kDownMotionSideA = 0x8b;
  EnemyObject* e = standing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  e->act_index = 1;  // as a fall the other way round leaves it
  Vec4 behind = e->position;
  obj_offset_rotated(behind, Vec4{0.0f, 0.0f, -500.0f, 1.0f}, e->angles.y);
  e->last_hit.attacker_position = behind;
  e->busy = 1;
  enemy_state_set(e, act::kStateReaction, 1);
  run();
  ASSERT_EQ(em03_work(e)->react_side, 1);
  e->hit_stop = 0;
  for (uint32_t n = 0; n < 5 && e->step == 1; ++n) {
    e->body.get()->result = 1;
    run();
  }
  ASSERT_EQ(e->step, 10) << "the wall never stopped the fall";
  for (uint32_t n = 0; n < 200 && e->step != 11; ++n) run();
  ASSERT_EQ(e->step, 11) << "never lay down";
  enemy_state_set(e, act::kStateReaction, 3);
  run();
  EXPECT_EQ(motion_of(e), kDownMotionSideA);
}

}  // namespace
}  // namespace kindtest
