// em00: the guard in front of the hit points, the choice routine on a far target, the part
// breaks, the grab refusal, the split half's set-up and the kind bits the guard step keeps.
#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_model_ops_words.h"
#include "game/enemy/kinds/em00.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/flow/heap.h"
#include "game/object/hit_volume.h"
#include "game/object/targeting.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

constexpr uint8_t kBrokenClass = 5, kBrokenKind = 0x44;
constexpr uint32_t kNoPinBits = 0xc000;

class Em00 : public KindWorld {
 protected:
  // An em00 of the kind at the difficulty, through its set-up frame and out of its appearance:
  // standing still in its idle with the player far ahead.
  EnemyObject* make(uint8_t difficulty, uint8_t kind = 0x00) {
    game_record().difficulty = difficulty;
    EnemyObject* e = spawn(kind, 0, 3000.0f);
    if (e == nullptr) return nullptr;
    e->busy = 1;
    e->target_level = 3;
    enemy_state_set(e, 8);  // runs the idle's routine, sub-state 0
    enemy_think_set(e, 1);
    return e;
  }
  std::vector<GameObject*> broken_parts() const {
    std::vector<GameObject*> out;
    for (ObjectNode* n = obj_manager()->head[obj_list_of(kBrokenClass)].get(); n != nullptr;
         n = n->next.get())
      if (GameObject* o = n->object.get(); o && o->class_id == kBrokenClass && o->kind == kBrokenKind)
        out.push_back(o);
    return out;
  }
  // The broken part's model: the fourteen rows of both parts, a joint each.
  bool broken_part_model() {
    fixture::ModelChunkSpec spec;
    spec.parts.assign(14, fixture::ModelPartSpec{});
    for (uint32_t j = 0; j < 14; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
    return class_model(kBrokenClass, kBrokenKind, spec);
  }
  static bool row_hidden(GameObject* o, uint32_t row) {
    Model* m = o->model.get();
    return m != nullptr && (model_part(m, row)->flags & 0x8000000) != 0;
  }
  bool sounded(uint32_t id) const {
    for (const auto& s : g_seams.sounds)
      if (s.id == id && !s.stop) return true;
    return false;
  }
};

struct GuardCase {
  uint8_t difficulty;
  int32_t guard;  // 0: the difficulty's own
  uint8_t kind_bits;
  int32_t damage;
  int32_t guard_after;
  int32_t hp_lost;
};

TEST_F(Em00, GuardTakesTheHitFirstAndPassesOnlyItsShortfall) {
  const GuardCase cases[] = {
      {0, 0, 0, 400, -50, 50},    // 350 points at difficulty 0
      {1, 100, 1, 80, -1, 0},     // first part gone: w = 120 breaks it, nothing passes
      {1, 100, 0, 130, -30, 30},  // shortfall of 30
      {1, 100, 0, 60, 40, 0},     // absorbed whole
  };
  for (const GuardCase& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    Em00Work* w = em00_work(e);
    ASSERT_NE(w, nullptr);
    if (c.guard != 0) w->guard = c.guard;
    e->kind_bits = c.kind_bits;
    const int32_t hp = e->hp;
    hit_from_player(e, c.damage, 0);
    frame();
    EXPECT_EQ(w->guard, c.guard_after) << "damage " << c.damage;
    EXPECT_EQ(hp - e->hp, c.hp_lost) << "damage " << c.damage;
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em00, GuardPointsBySetUpDifficulty) {
  const int32_t want[4] = {350, 720, 850, 1000};
  for (uint8_t d = 0; d < 4; ++d) {
    EnemyObject* e = make(d);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(em00_work(e)->guard, want[d]);
    EXPECT_EQ(em00_work(e)->guard_max, want[d]);
    enemy_remove(e);
    frame(2);
  }
}

// The player 400 straight ahead, in its ordinary state class; the enemy in attacker slot s.
struct ChoiceCase {
  uint8_t difficulty;
  uint8_t slot;
  std::initializer_list<uint32_t> draws;
  uint8_t state, sub_state, param;
  float wake_after;
};

TEST_F(Em00, FarTargetStraightAheadByDifficultyAndSlot) {
  const ChoiceCase cases[] = {
      {3, 4, {0, 0, 0, 0, 0, 0}, 2, 8, 0, 77.0f},
      {3, 4, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u}, 2, 8, 0, 77.0f},
      {3, 0, {7, 3, 9, 1, 15, 2}, 2, 8, 0, 77.0f},
      {0, 1, {0, 2, 0, 0}, 1, 0, 2, 300.0f},      // rule 1: a walk with parameter random & 3
      {0, 0, {0, 0, 0, 0}, 1, 0, 0, 77.0f},       // first attacker: rule 6's walk
      {0, 0, {~0u, ~0u, ~0u, ~0u}, 1, 0, 0, 77.0f},
  };
  for (const ChoiceCase& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    place_player(e, 400.0f);
    e->target = player;
    e->target_point = &player->position;
    e->target_hdist = 400.0f;
    e->target_angle = uint16_t(obj_angle_to_point(e, player->position.x, player->position.z));
    TargetTable* table = target_table();
    for (auto& s : table->player.slots) s = TargetAttacker{};
    table->player.slots[c.slot] = TargetAttacker{400.0f, emu::cptr<GameObject>(e)};
    ASSERT_EQ(target_slot_index(e), c.slot);
    em00_work(e)->wake_distance = 77.0f;
    script_rand(c.draws);
    enemy_think_choose(e);
    EXPECT_EQ(e->state, c.state) << "difficulty " << int(c.difficulty) << " slot " << int(c.slot);
    EXPECT_EQ(e->sub_state, c.sub_state);
    EXPECT_EQ(e->parameter, c.param);
    EXPECT_EQ(em00_work(e)->wake_distance, c.wake_after);
    for (auto& s : table->player.slots) s = TargetAttacker{};
    enemy_remove(e);
    frame(2);
  }
}

// Near the target, each test with its own draw.
TEST_F(Em00, NearTargetRulesByBandFacingAndTheLastAttack) {
  struct Case {
    const char* what;
    uint8_t difficulty;
    bool after_attack, facing;
    float hdist;
    std::initializer_list<uint32_t> draws;
    uint8_t state, sub_state, param;
    float wake_after;
  };
  const Case cases[] = {
      {"timed walk after an attack", 0, true, true, 300, {0, 2}, 1, 1, 10, 10.0f},
      {"timed walk, random 1", 1, false, true, 300, {0, 1}, 1, 1, 5, 10.0f},
      {"timed walk, random 0", 0, false, true, 300, {0, 0}, 1, 1, 9, 10.0f},
      {"lunge band", 0, false, true, 250, {7, 3}, 2, 6, 0, 77.0f},
      {"close attack", 3, false, true, 100, {0, 0, 1}, 2, 0, 5, 77.0f},
      {"close attack, once in four", 3, false, true, 100, {0, 0, 0}, 2, 5, 0, 77.0f},
      {"general pick", 3, false, true, 100, {0, 9, 0, 1}, 2, 0, 2, 77.0f},
      {"general pick, combo", 3, false, true, 100, {0, 9, 0, 0}, 2, 3, 0, 77.0f},
      {"turned away: turn-round slash", 3, false, false, 100, {0, 0}, 2, 1, 0, 77.0f},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    place_player(e, c.hdist);
    if (!c.facing) obj_set_yaw_matrix(e, (e->angles.y + 2048) & 0xfff);
    e->target = player;
    e->target_point = &player->position;
    e->target_hdist = c.hdist;
    e->target_angle = uint16_t(obj_angle_to_point(e, player->position.x, player->position.z));
    Em00Work* w = em00_work(e);
    w->wake_distance = 77.0f;
    w->flags = c.after_attack ? kEm00AttackStarted : 0;
    script_rand(c.draws);
    enemy_think_choose(e);
    EXPECT_EQ(e->state, c.state) << c.what;
    EXPECT_EQ(e->sub_state, c.sub_state) << c.what;
    EXPECT_EQ(e->parameter, c.param) << c.what;
    EXPECT_EQ(w->wake_distance, c.wake_after) << c.what;
    EXPECT_EQ(w->flags & kEm00AttackStarted, 0u) << c.what;
    enemy_remove(e);
    frame(2);
  }
}

// The plain death: the front fall dies at its frame 116, the back fall at its end; attribute
// classes 4 and 5 dissolve the body at once.
TEST_F(Em00, PlainDeathByFallAndAttributeClass) {
  std::vector<MotionScript> scripts = every_motion(kMotionFrames);
  scripts[0xb9].length = 150;
  scripts[0xb8].length = 90;
  motion = enemytest::FakeMotion(scripts);
  struct Case {
    float player_ahead;
    uint8_t attr_class;
    uint32_t motion;
    int32_t frames_min, frames_max;  // frames in the reaction before routine 2
    bool at_once;
  };
  const Case cases[] = {{500, 0, 0xb9, 100, 103, false},  // frames 15 to 116
                        {-500, 0, 0xb8, 74, 77, false},   // frames 15 to the end (90)
                        {500, 4, 0xb9, 0, 3, true},
                        {500, 5, 0xb9, 0, 3, true}};
  for (const Case& c : cases) {
    EnemyObject* e = make(1);
    ASSERT_NE(e, nullptr);
    place_player(e, c.player_ahead);
    hit_from_player(e, 0, 12);
    e->hits_taken = 0;
    hit_attr_class(e) = c.attr_class;
    e->hp = -1;
    e->busy = 1;
    enemy_state_set(e, 3, 12);
    run();
    EXPECT_EQ(motion_of(e), c.motion) << "class " << int(c.attr_class);
    EXPECT_EQ(fade_step(e) == 2, c.at_once) << "class " << int(c.attr_class);
    int32_t n = 0;
    while (e->routine == kRoutineMain && n < 300) {
      run();
      ++n;
    }
    if (!c.at_once) {
      EXPECT_GE(n, c.frames_min) << "class " << int(c.attr_class) << " ahead " << c.player_ahead;
      EXPECT_LE(n, c.frames_max) << "class " << int(c.attr_class) << " ahead " << c.player_ahead;
    }
    EXPECT_NE(e->routine, kRoutineMain);
    if (listed(e)) enemy_remove(e);
    frame(3);
  }
}

// After a guarded hit: the player's pinning attacks pin a living enemy down, or mark one already
// pinned; a finishing hit pins a body. Kinds 0x12 and 0x2c keep their table bit and are never
// pinned alive.
TEST_F(Em00, GuardedHitsPinByAttackAndState) {
  struct Case {
    const char* what;
    uint8_t kind;
    uint32_t hit_state, flags;
    uint8_t attack_id;
    bool dead;
    uint32_t want_set, want_clear;
    bool pin_effect;
  };
  const Case cases[] = {
      {"pinning attack", 0x00, 0, 0x1, 59, false, 0x400, 0, false},
      {"pinning attack on the pinned", 0x00, 0x400, 0x1, 60, false, 0x800, 0x400, true},
      {"pinned, plain hit", 0x00, 0x400, 0, 0, false, 0x800, 0x400, true},
      {"finishing hit on a body", 0x00, 0, 0x40000000, 0, true, 0x100, 0, false},
      {"kind 0x12 is not pinned alive", 0x12, 0, 0x1, 59, false, 0, 0x400, false},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(1, c.kind);
    ASSERT_NE(e, nullptr);
    g_seams.pin_effects.clear();
    e->hit_state = c.hit_state;
    hit(e, enemytest::HitSpec{player, 20, 0, c.attack_id, c.flags});
    e->last_hit.param20 = uint32_t(-1);
    if (c.dead) e->hp = -1;
    em00_hit_step(e);  // before the reaction step runs
    EXPECT_EQ(e->hit_state & c.want_set, c.want_set) << c.what;
    EXPECT_EQ(e->hit_state & c.want_clear, 0u) << c.what;
    const bool effect = !g_seams.pin_effects.empty() && g_seams.pin_effects.back() == 1;
    EXPECT_EQ(effect, c.pin_effect) << c.what;
    if (c.pin_effect) EXPECT_EQ(hit_flags(e) & 0x220, 0x220u) << c.what;
    enemy_remove(e);
    frame(2);
  }
}

// A wall between the enemy and its target: it walks its route instead of choosing.
TEST_F(Em00, ThinkWalksTheRouteWhenTheWallHidesTheTarget) {
  for (bool wall : {false, true}) {  // the wall stays once built
    EnemyObject* e = make(3);
    ASSERT_NE(e, nullptr);
    place_player(e, 600.0f);
    if (wall) wall_box(kEnemyAt.x - 200, kEnemyAt.z + 250, kEnemyAt.x + 200, kEnemyAt.z + 350);
    e->target = player;
    script_rand({0, 0, 0, 0});
    em00_think(e);
    if (wall) {
      EXPECT_EQ(e->state, 1);
      EXPECT_EQ(e->sub_state, 0);
      EXPECT_EQ(e->parameter, 0);
    } else {
      EXPECT_EQ(e->state, 2) << "difficulty 3 answers a far target with the five-blow combo";
      EXPECT_EQ(e->sub_state, 8);
      EXPECT_NEAR(e->target_hdist, 600.0f, 1.0f);
    }
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em00, GuardBrokenBelowZeroBreaksBothParts) {
  ASSERT_TRUE(broken_part_model());
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  em00_work(e)->guard = 10;
  hit_from_player(e, 50, 0);
  frame();
  EXPECT_EQ(e->kind_bits, 3);
  const std::vector<GameObject*> parts = broken_parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->number, 0);
  EXPECT_EQ(parts[1]->number, 1);
  EXPECT_EQ(parts[0]->owner.get(), e);
  // Each carries only its own rows.
  EXPECT_FALSE(row_hidden(parts[0], 0));
  EXPECT_TRUE(row_hidden(parts[0], 2));
  EXPECT_TRUE(row_hidden(parts[0], 13));
  EXPECT_TRUE(row_hidden(parts[1], 0));
  EXPECT_TRUE(row_hidden(parts[1], 1));
  EXPECT_FALSE(row_hidden(parts[1], 2));
  // Each of its own pieces hangs on a bone of the enemy.
  const Model* body = e->model.get();
  ASSERT_NE(body, nullptr);
  auto on_body = [body](GameObject* part, uint32_t j) {
    const uint32_t parent = model_joint(part->model.get(), j)->parent_matrix;
    for (uint32_t b = 0; b < body->joint_count; ++b)
      if (parent == emu::to_addr(model_world_matrix(body, b))) return true;
    return false;
  };
  for (uint32_t j = 0; j < 14; ++j)
    EXPECT_TRUE(on_body(parts[j < 2 ? 0 : 1], j)) << "piece " << j;
  EXPECT_TRUE(sounded(0x24000002));
  EXPECT_TRUE(sounded(0x25000002));
  EXPECT_EQ(e->state, 3) << "the break takes the hit over";
}

// The pieces leave the enemy's bones, rise, fall and are hidden below its height; the object
// ends once all fourteen rows are hidden.
TEST_F(Em00, BrokenPartFliesItsPiecesAndEndsWhenAllAreDown) {
  ASSERT_TRUE(broken_part_model());
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  em00_break_part(e, 1);
  std::vector<GameObject*> parts = broken_parts();
  ASSERT_EQ(parts.size(), 1u);
  GameObject* part = parts[0];
  Model* m = part->model.get();
  ASSERT_NE(m, nullptr);
  // The pieces hang where the enemy's bones hold them, above its feet.
  for (uint32_t r = 0; r < 14; ++r)
    model_world_matrix(m, r)->row[3] = Vec4{e->position.x, 100.0f, e->position.z, 1.0f};
  frame(2);
  ModelJoint* j = model_joint(m, 5);
  EXPECT_EQ(j->parent_matrix, emu::to_addr(&m->identity)) << "the piece left the enemy";
  const float y0 = j->local.row[3].y;
  frame();
  EXPECT_GT(j->local.row[3].y, y0) << "thrown upward first";
  EXPECT_TRUE(row_hidden(part, 0)) << "the other part's rows stay hidden";
  EXPECT_FALSE(row_hidden(part, 5));
  // The stage-object routines free it once it has ended.
  uint32_t n = 0;
  while (broken_parts().size() == 1 && part->routine == kRoutineMain && n < 120) {
    frame();
    ++n;
  }
  ASSERT_EQ(broken_parts().size(), 1u);
  EXPECT_NE(part->routine, kRoutineMain) << "still flying after " << n << " frames";
  for (uint32_t r = 0; r < 14; ++r) EXPECT_TRUE(row_hidden(part, r)) << "row " << r;
  EXPECT_GT(n, 5u);
}

TEST_F(Em00, PartsBreakOffEvenWhenNoObjectCanBeMade) {
  ASSERT_TRUE(broken_part_model());
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  em00_work(e)->guard = 10;
  HeapAllocator* heap = game_heap();
  while (heap_largest_free(heap) > 64) heap_alloc(heap, heap_largest_free(heap) - 48, 16);
  hit_from_player(e, 50, 0);
  frame();
  EXPECT_TRUE(broken_parts().empty());
  EXPECT_EQ(e->kind_bits, 3);
  EXPECT_TRUE(sounded(0x24000002));
  EXPECT_TRUE(sounded(0x25000002));
}

TEST_F(Em00, GrabRefusedOnlyFacingThePlayerAtTheHigherDifficulties) {
  struct Case {
    uint8_t difficulty;
    uint8_t state;
    float player_ahead;
    int32_t allowed;
  };
  const Case cases[] = {{2, 0, 500.0f, 0}, {1, 0, 500.0f, 1}, {3, 1, 500.0f, 0},
                        {2, 2, 500.0f, 1}, {2, 0, -500.0f, 1}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    place_player(e, c.player_ahead);
    e->state = c.state;
    EXPECT_EQ(em00_grab_allowed(e), c.allowed)
        << "difficulty " << int(c.difficulty) << " state " << int(c.state);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em00, SplitHalfStartsWithBothPartsGone) {
  for (uint32_t split : {0u, 2u}) {
    EnemyObject* e = make_enemy(0x00);
    ASSERT_NE(e, nullptr);
    e->position = kEnemyAt;
    give_model(e, kModelJoints);
    ASSERT_TRUE(motion.install(e));
    e->kind_flags = split;
    frame();
    EXPECT_EQ(e->kind_bits, split ? 3 : 0) << "kind_flags " << split;
    enemy_remove(e);
    frame(2);
  }
}

// The guard step keeps the pins off its own call only: the kinds' table bits come back.
TEST_F(Em00, GuardStepLeavesTheKindsOwnPinBits) {
  for (uint8_t kind : {0x00, 0x12, 0x2c}) {
    EnemyObject* e = make(1, kind);
    ASSERT_NE(e, nullptr);
    const uint32_t own = e->kind_flags & kNoPinBits;
    EXPECT_EQ(own, kind == 0x00 ? 0u : 0x8000u) << "kind " << int(kind);
    hit_from_player(e, 30, 0);
    frame();
    EXPECT_LT(em00_work(e)->guard, em00_work(e)->guard_max) << "the hit went through the guard";
    EXPECT_EQ(e->kind_flags & kNoPinBits, own) << "kind " << int(kind);
    enemy_remove(e);
    frame(2);
  }
}

// Which hits take the enemy over into the reaction state, and what the guard and the hit points
// take from them.
TEST_F(Em00, HitClassesDecideTheTakeOverAndWhereTheDamageGoes) {
  struct Case {
    const char* what;
    uint8_t difficulty, state, kind_bits, reaction;
    uint32_t flags;
    float player_ahead;
    uint16_t stun;
    uint8_t state_after, sub_after;
    bool guard_hit, hp_hit;
  };
  const Case cases[] = {
      {"plain hit on the armour", 1, 0, 0, 2, 0, 500, 0, 0, 0, true, false},
      {"guard-type hit", 1, 0, 0, 2, 0x1000, 500, 0, 3, 0, true, false},
      {"special attack", 1, 0, 0, 1, 0x1, 500, 0, 3, 1, true, false},
      {"grab allowed", 1, 0, 0, 6, 0, 500, 0, 3, 6, true, false},
      {"grab refused: push-back", 2, 0, 0, 6, 0, 500, 0, 5, 1, false, false},
      {"grab while attacking", 2, 2, 0, 6, 0, 500, 0, 3, 6, true, false},
      {"bare, from behind", 1, 0, 2, 2, 0, -500, 0, 3, 0, false, true},
      {"bare, ahead", 1, 0, 2, 2, 0, 500, 0, 0, 0, false, true},
      {"bare, stunned", 1, 0, 2, 2, 0, 500, 500, 3, 0, false, true},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    place_player(e, c.player_ahead);
    e->kind_bits = c.kind_bits;
    enemy_state_set(e, c.state, c.state == 2 ? 5 : 0);
    e->busy = 1;
    e->stun = c.stun;
    Em00Work* w = em00_work(e);
    const int32_t guard = w->guard, hp = e->hp;
    hit_from_player(e, 40, c.reaction, c.flags);
    frame();
    EXPECT_EQ(e->state, c.state_after) << c.what;
    EXPECT_EQ(e->sub_state, c.sub_after) << c.what;
    EXPECT_EQ(w->guard != guard, c.guard_hit) << c.what;
    EXPECT_EQ(e->hp != hp, c.hp_hit) << c.what;
    enemy_remove(e);
    frame(2);
  }
}

// Key 0x10 of an attack motion shakes the screen; the heavy swings slow on their keyed frames
// while the second part is on.
TEST_F(Em00, AttackKeysShakeAndSlowTheHeavySwings) {
  std::vector<MotionScript> scripts = every_motion(kMotionFrames);
  std::vector<uint32_t> keys(kMotionFrames, 0);
  for (uint32_t f = 4; f < 40; ++f) keys[f] = 0x80;
  keys[10] |= 0x10;
  scripts[0x5c].keys = keys;
  motion = enemytest::FakeMotion(scripts);
  for (uint8_t bits : {0, 2}) {
    g_seams.shakes.clear();
    EnemyObject* e = make(1);
    ASSERT_NE(e, nullptr);
    e->kind_bits = bits;
    enemy_state_set(e, 2, 0, 1);  // motion 0x5c
    auto* c = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
    std::vector<int32_t> speeds;
    for (int i = 0; i < 14; ++i) {
      frame();
      speeds.push_back(motion_get_speed(c, 0));
    }
    ASSERT_EQ(g_seams.shakes.size(), 1u) << "bits " << int(bits);
    EXPECT_EQ(g_seams.shakes[0].x, 0x200);
    EXPECT_EQ(g_seams.shakes[0].y, 0x400);
    EXPECT_EQ(g_seams.shakes[0].frames, 10);
    const int32_t want = bits ? 256 : 192;
    EXPECT_EQ(speeds.back(), want) << "bits " << int(bits);
    enemy_remove(e);
    frame(2);
  }
}

// The second part's trails end with it and two new ones start on the next frame, which the end
// of the old ones does not take.
TEST_F(Em00, SecondPartGoneStartsTwoTrailsOnTheNextFrame) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  em00_break_part(e, 1);
  EXPECT_EQ(e->trail_flags & 0xc, 0xcu);
  EXPECT_NE(em00_work(e)->flags & kEm00NewTrails, 0u);
  const size_t before = g_seams.trails.size();
  frame();
  ASSERT_EQ(g_seams.trails.size(), before + 2);
  EXPECT_EQ(g_seams.trails[before].width, 64);
  EXPECT_EQ(g_seams.trails[before + 1].width, 1536);
  EXPECT_EQ(g_seams.trails[before].joint, 25);
  EXPECT_EQ(g_seams.trails[before].colour, 0x40000080u);
  EXPECT_EQ(e->trail_flags & 0xc, 0u);
  EXPECT_EQ(em00_work(e)->flags & kEm00NewTrails, 0u);
  frame();
  EXPECT_EQ(g_seams.trails.size(), before + 2) << "once only";
}

// The second part's loss shows what lay under it: its three rows turn solid and the part's
// own edge row fades; rows beside them keep what they had.
TEST_F(Em00, SecondPartGoneTurnsItsUnderRowsSolid) {
  EnemyObject* e = make(1);
  ASSERT_NE(e, nullptr);
  fixture::ModelChunkSpec spec = chain_spec(kModelJoints);
  spec.parts.assign(20, fixture::ModelPartSpec{});
  Model* m = give_model(e, spec);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->part_count, 20u);
  for (uint32_t p = 0; p < 19; ++p) model_part_set_translucent(m, p);
  em00_break_part(e, 1);
  const auto translucent = [&](uint32_t p) {
    return (model_part(m, p)->flags & model_ops::kPartTranslucent) != 0;
  };
  for (uint32_t p : {4u, 8u, 14u}) EXPECT_FALSE(translucent(p)) << "row " << p;
  for (uint32_t p : {1u, 3u, 5u, 7u, 9u, 13u, 15u}) EXPECT_TRUE(translucent(p)) << "row " << p;
  EXPECT_TRUE(translucent(19));
}

TEST_F(Em00, DamageRuleRaisesHitsFromBehindOnceTheSecondPartIsGone) {
  struct Case {
    uint8_t kind_bits;
    uint8_t reaction;
    float player_ahead;  // negative: behind
    int32_t want;
  };
  const Case cases[] = {{2, 0, -500.0f, 150}, {2, 0, 500.0f, 100}, {0, 0, -500.0f, 100},
                        {2, 3, -500.0f, 100}, {3, 1, -500.0f, 150}};
  for (const Case& c : cases) {
    EnemyObject* e = make(1);
    ASSERT_NE(e, nullptr);
    place_player(e, c.player_ahead);
    hit_from_player(e, 100, c.reaction);
    e->hits_taken = 0;
    e->kind_bits = c.kind_bits;
    EXPECT_EQ(em00_damage_adjust(e, 100), c.want)
        << "bits " << int(c.kind_bits) << " reaction " << int(c.reaction) << " at "
        << c.player_ahead;
    enemy_remove(e);
    frame(2);
  }
}

// Every attack start arms the kind-0xa0 weapon part: 2 for the lighter blows, 3 for the others.
TEST_F(Em00, AttackStartArmsTheWeaponPart) {
  struct Case {
    uint8_t sub_state, param, arming;
  };
  const Case cases[] = {{0, 0, 3}, {0, 4, 2}, {1, 0, 2}, {5, 0, 2}, {6, 0, 3}, {8, 2, 3}};
  for (const Case& c : cases) {
    EnemyObject* e = make(1);
    ASSERT_NE(e, nullptr);
    // The part kind's own code is not there yet: two volumes stand in for its weapon.
    GameObject* part = enemy_part_create(e, 0xa0, 0);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(hit_volume_attach(part, 2), 0);
    em00_work(e)->flags = kEm00StopCombo;
    enemy_state_set(e, 2, c.sub_state, c.param);
    frame();
    EXPECT_EQ(part->hit_volumes[1]->kind, c.arming)
        << "sub-state " << int(c.sub_state) << " parameter " << int(c.param);
    EXPECT_EQ(em00_work(e)->flags & (kEm00StopCombo | kEm00AttackStarted), kEm00AttackStarted);
    EXPECT_EQ(e->busy, 1);
    EXPECT_EQ(e->hit_state & 0x4, 0x4u);
    enemy_remove(e);
    frame(2);
  }
}

// The sound of a hit on the armour: the guard's first, then the heavy flag's, else the plain
// one; the guard and plain ones change once the second part is gone, and a quiet hit has none.
TEST_F(Em00, TheHitSoundsByTheGuardTheHeavyFlagAndTheSecondPart) {
  constexpr uint32_t kGuardOn = 0x22000002, kGuardOff = 0x23000002, kHeavy = 0x0e000002,
                     kHitOn = 0x0f000002, kHitOff = 0x0a000002, kNone = 0;
  struct Case {
    const char* what;
    uint32_t flags;
    uint8_t kind_bits;
    uint32_t want;
  };
  const Case cases[] = {
      {"plain", 0, 0, kHitOn},
      {"special, not heavy", 0x1, 0, kHitOn},
      {"heavy", 0x4000, 0, kHeavy},
      {"guard before heavy", 0x1000 | 0x4000, 0, kGuardOn},
      {"plain, second part gone", 0, 2, kHitOff},
      {"guard, second part gone", 0x1000, 2, kGuardOff},
      {"quiet", 0x20000 | 0x4000, 0, kNone},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(1);
    ASSERT_NE(e, nullptr);
    e->kind_bits = c.kind_bits;
    g_seams.sounds.clear();
    hit_from_player(e, 10, 0, c.flags);
    frame();
    std::vector<uint32_t> heard;
    for (const auto& s : g_seams.sounds)
      for (uint32_t id : {kGuardOn, kGuardOff, kHeavy, kHitOn, kHitOff})
        if (s.id == id && !s.stop) heard.push_back(id);
    if (c.want == kNone) {
      EXPECT_TRUE(heard.empty()) << c.what;
    } else {
      EXPECT_EQ(heard, std::vector<uint32_t>{c.want}) << c.what;
    }
    enemy_remove(e);
    frame(2);
  }
}

// Thrown with its guard broken, it loses what is left of both parts on the throw's landing key;
// with the guard standing the parts stay on.
TEST_F(Em00, AThrowLandingWithTheGuardBrokenBreaksBothParts) {
  constexpr uint8_t kThrown = 7;
  constexpr uint16_t kThrownMotion = 0xaf;
  constexpr uint32_t kLandingKey = 0x80000, kLandingFrame = 6;
  std::vector<MotionScript> scripts = every_motion(kMotionFrames);
  scripts[kThrownMotion].keys.assign(kMotionFrames, 0);
  scripts[kThrownMotion].keys[kLandingFrame] = kLandingKey;
  motion = enemytest::FakeMotion(scripts);
  struct Case {
    uint8_t kind_bits;
    int32_t guard;
    uint8_t bits_after;
  };
  const Case cases[] = {{0, -1, 3}, {1, -1, 3}, {2, -1, 3}, {0, 100, 0}};
  for (const Case& c : cases) {
    EnemyObject* e = make(1);
    ASSERT_NE(e, nullptr);
    e->kind_bits = c.kind_bits;
    em00_work(e)->guard = c.guard;
    hit_from_player(e, 0, kThrown);
    e->hits_taken = 0;
    e->busy = 1;
    enemy_state_set(e, 3, kThrown);
    frame(3);
    EXPECT_EQ(e->kind_bits & 3, c.kind_bits) << "before the key, bits " << int(c.kind_bits);
    frame(kLandingFrame);
    EXPECT_EQ(e->kind_bits & 3, c.bits_after)
        << "bits " << int(c.kind_bits) << " guard " << c.guard;
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest

namespace kindtest {
namespace {

// From hiding (spawn mode 3) the enemy waits unseen, drops to the floor, and only once it has
// landed and its landing motion is over does the ambush take over with the rush.
TEST_F(Em00, TheAmbushFromHidingWaitsForTheLanding) {
  EnemyObject* e = spawn(0x00, 0x03, 200.0f, 1000.0f);
  ASSERT_NE(e, nullptr);
  run();
  ASSERT_EQ(e->state, 4);
  ASSERT_EQ(e->sub_state, 3);
  uint32_t n = 0;
  for (; n < 400 && e->sub_state == 3; ++n) run();
  ASSERT_EQ(e->sub_state, 4) << "the ambush never took over";
  EXPECT_GT(n, 20u) << "the ambush started before the drop";
  EXPECT_NEAR(e->position.y, 0.0f, 0.01f) << "the ambush started in the air";
  EXPECT_TRUE(e->flags & kObjVisible);
  EXPECT_EQ(e->busy, 1) << "the rush holds the enemy busy";
}

}  // namespace
}  // namespace kindtest
