// The type-2 character's guns: how a shot's strike decays by its form, how long it flies, how it
// ends on a wall with one sound per eight frames for the whole gun, which shot the gun arms and
// what it fires, and the weapon bodies' melee rows.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "class/c_pause.h"
#include "game/part/wp_guns.h"
#include "ranged_world.h"

namespace {

using parttest::kFireKey;
using parttest::kWallZ;
constexpr uint32_t kFire = kFireKey;

class Guns : public parttest::RangedWorld {
 protected:
  void SetUp() override {
    RangedWorld::SetUp();
    player->position = Vec4{100, 0, 100, 1};
  }
  static void stage() { RangedWorld::stage(0x10000); }
  void weapon(uint8_t id) { pl_block_of(player)->actor_weapon_byte = id; }
  // The player's gun through its first frame, with its eight shots through theirs.
  PartObject* gun() {
    PartObject* g = part_create(player, 0x21, 0, 9, 3, 6, 0);
    EXPECT_NE(g, nullptr);
    if (g == nullptr) return nullptr;
    part_dispatch(g);
    for (uint32_t i = 0; i < kGunShots; ++i)
      if (GameObject* s = g->children[i].get()) part_dispatch(s);
    return g;
  }
  static PartObject* shot(PartObject* g, uint32_t i) {
    return static_cast<PartObject*>(g->children[i].get());
  }
  // The weapon body the gun fires from, its joint 0 at the origin facing +z.
  PartObject* body(uint8_t kind) {
    PartObject* b = part_create(player, kind, 0, 9, 3, 1, 0);
    EXPECT_NE(b, nullptr);
    if (b == nullptr) return nullptr;
    b->part_key = 0;
    b->model = posed_model(1);
    return b;
  }
  // Arms shot s as the gun does: at (x, 0, z) flying step along +z, life frames.
  static void arm(PartObject* s, float x, float z, float step, int16_t life, int32_t damage = 40,
                  uint16_t stun = 10) {
    ShotWork* w = shot_work(s);
    Vu0IdentityMatrix(w->frame);
    w->frame.row[3] = Vec4{x, 0, z, 1};
    w->shot_pos = w->frame.row[3];
    w->shot_step = Vec4{0, 0, step, 0};
    w->age = 0;
    w->hits = 0;
    w->active = 1;
    s->fade = uint16_t(life);
    s->attack = AttackRecord{};
    s->attack.damage = damage;
    s->attack.stun = stun;
    s->attack.param19 = 3;
    s->attack.param20 = 0x9002604;
  }
  // One frame of the player's action with the motion keys for every part listed, gun first.
  static void step(PartObject* g, uint8_t action = 0, uint32_t keys = 0) {
    static_cast<ActorObject*>(obj_player())->action_code = action;
    parttest::PartWorld::motion_of(obj_player())->prev_event = keys;
    part_dispatch(g);
    for (uint32_t i = 0; i < kGunShots; ++i)
      if (GameObject* s = g->children[i].get()) part_dispatch(s);
  }
};

TEST_F(Guns, TheGunSpawnsEightIdleShotsOfItsWeaponThatItOwns) {
  weapon(0x26);
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  for (uint32_t i = 0; i < kGunShots; ++i) {
    PartObject* s = shot(g, i);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->number, 0x26);
    EXPECT_EQ(shot_work(s)->shooter, emu::to_addr(g));
    EXPECT_EQ(shot_work(s)->active, 0);
    EXPECT_EQ(s->routine, kRoutineMain);
    EXPECT_EQ(s->hit_volumes[0]->frame.get(), &shot_work(s)->frame);
  }
  EXPECT_EQ(g->flags & kObjVisible, 0) << "the gun is never drawn";
}

TEST_F(Guns, EachFormDecaysItsStrikeEveryMovingFrameDownToItsFloors) {
  struct Case {
    uint8_t weapon;
    int frames;  // frames flown, the first one not moving
    int32_t damage;
    uint16_t stun;
    uint32_t sound;
    uint8_t attr3;
    uint32_t flags;
  } cases[] = {
      {0x20, 5, 36, 9, 0x9002604, 3, 0},        // -1 a frame, stun on every fourth
      {0x24, 4, 35, 9, 0x9002604, 3, 0},        // -2 on odd frames, -1 on even; stun every third
      {0x26, 2, 36, 8, 0x9002604, 3, 0},        // the first moving frame keeps the sound
      {0x26, 3, 32, 6, 0x12002604, 0, 0},       // from the second moving frame its own sound
      {0x26, 6, 20, 1, 0x12002604, 0, 0},       // stun never below 1
      {0x26, 7, 16, 1, 0x12002604, 0, 0x8000},  // and the flag from the sixth
      {0x26, 9, 8, 1, 0x12002604, 0, 0x8000},   // 40 - 4 a frame reaches the floor of 8
      {0x26, 12, 8, 1, 0x12002604, 0, 0x8000},  // and stays there
      {0x23, 30, 40, 10, 0x9002604, 3, 0},      // weapon 35's shots keep their strike
      {0x30, 30, 40, 10, 0x9002604, 3, 0},      // as do the shots of other weapons
  };
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  PartObject* s = shot(g, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weapon " << int(c.weapon) << ", frame " << c.frames);
    s->number = c.weapon;
    arm(s, 100, 100, 10, 300);
    for (int f = 0; f < c.frames; ++f) step(g);
    EXPECT_EQ(s->attack.damage, c.damage);
    EXPECT_EQ(s->attack.stun, c.stun);
    EXPECT_EQ(s->attack.param20, c.sound);
    EXPECT_EQ(s->attack.param19, c.attr3);
    EXPECT_EQ(s->attack.attack_flags, c.flags);
    EXPECT_FLOAT_EQ(s->position.z, 100 + 10 * float(c.frames - 1));
    EXPECT_EQ(active_mask(s), 1u);
  }
}

TEST_F(Guns, AShotFliesItsLifeButNeverMoreThan481Frames) {
  struct Case {
    int16_t life;
    int frames;  // frames with its volume on
  } cases[] = {{0, 1}, {10, 11}, {-5, 1}, {1000, 481}};
  weapon(0x20);
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  PartObject* s = shot(g, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    arm(s, 100, 100, 0, c.life);
    int on = 0;
    for (int f = 0; f < 600; ++f) {
      step(g);
      on += int(active_mask(s) & 1);
    }
    EXPECT_EQ(on, c.frames);
    EXPECT_EQ(shot_work(s)->active, 0);
    EXPECT_EQ(s->routine, kRoutineMain) << "an idle shot waits for its gun";
  }
}

TEST_F(Guns, AShotEndsOnTheFirstWallAndTheGunMakesOneWallSoundInEightFrames) {
  stage();
  weapon(0x26);
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  // Shot 0 meets the wall on its second moving frame, shot 1 seven frames later, shot 2 after
  // eight more.
  arm(shot(g, 0), 100, kWallZ - 15, 10, 300);
  arm(shot(g, 1), 200, kWallZ - 85, 10, 300);
  arm(shot(g, 2), 300, kWallZ - 165, 10, 300);
  std::vector<int> ended(3, 0);
  for (int f = 1; f <= 30; ++f) {
    step(g);
    for (uint32_t i = 0; i < 3; ++i)
      if (ended[i] == 0 && shot_work(shot(g, i))->active == 0) ended[i] = f;
  }
  EXPECT_EQ(ended, (std::vector<int>{3, 10, 18}));
  EXPECT_EQ(sounds(), (std::vector<uint32_t>{0x0B002604, 0x0B002604}));
  EXPECT_LE(shot(g, 0)->position.z, kWallZ + 10);
}

TEST_F(Guns, TheFirstFramesSegmentStartsBehindTheMuzzleByTheForm) {
  stage();
  struct Case {
    uint8_t weapon;
    float z;  // where the shot stands, in front of the wall
    bool ends;
  } cases[] = {{0x20, kWallZ + 50, true}, {0x17, kWallZ + 50, false}, {0x24, kWallZ + 1, false}};
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  PartObject* s = shot(g, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    arm(s, 100, c.z, 0, 300);
    s->number = c.weapon;
    step(g);
    EXPECT_EQ(shot_work(s)->active == 0, c.ends);
  }
}

TEST_F(Guns, AShotWhoseGunIsGoneEndsAtOnce) {
  weapon(0x20);
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  PartObject* s = shot(g, 0);
  arm(s, 100, 100, 10, 300);
  obj_destroy(g);
  obj_remove_marked_all();
  part_dispatch(s);
  EXPECT_EQ(s->routine, kRoutineEnd);
  EXPECT_EQ(active_mask(s), 0u);
}

TEST_F(Guns, WithAllShotsBusyTheGunTakesTheOldest) {
  weapon(32);
  ASSERT_NE(body(0x20), nullptr);
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  const uint16_t ages[kGunShots] = {5, 9, 2, 7, 40, 3, 39, 1};
  for (uint32_t i = 0; i < kGunShots; ++i) {
    arm(shot(g, i), 100, 100, 0, 300);
    shot_work(shot(g, i))->age = ages[i];
  }
  static_cast<ActorObject*>(obj_player())->action_code = 151;
  motion_of(player)->prev_event = kFire;
  part_dispatch(g);
  ShotWork* w = shot_work(shot(g, 4));
  EXPECT_EQ(w->age, 0);
  EXPECT_EQ(w->row, 151);
  EXPECT_EQ(shot(g, 4)->fade, 300);
  EXPECT_FLOAT_EQ(w->shot_step.z, 40.0f);
  EXPECT_FLOAT_EQ(w->shot_pos.z, 43.0f) << "from the muzzle point of weapon 32";
  EXPECT_EQ(shot(g, 4)->hit_volumes[0]->kind, 10);
  EXPECT_EQ(shot(g, 4)->attack.damage, 0x21);
  for (uint32_t i = 0; i < kGunShots; ++i)
    if (i != 4) EXPECT_EQ(shot_work(shot(g, i))->age, ages[i]) << i;
  // With a free shot the first idle one is taken.
  shot_work(shot(g, 6))->active = 0;
  shot_work(shot(g, 2))->active = 0;
  part_dispatch(g);
  EXPECT_EQ(shot_work(shot(g, 2))->row, 151);
  EXPECT_EQ(shot_work(shot(g, 6))->active, 0);
}

TEST_F(Guns, Gun38FiresEightSpreadPelletsThatLiveTenToTwelveFrames) {
  weapon(38);
  ASSERT_NE(body(0x26), nullptr);
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  step(g, 152, kFire);
  std::set<std::pair<int, int>> directions;
  for (uint32_t i = 0; i < kGunShots; ++i) {
    PartObject* s = shot(g, i);
    ShotWork* w = shot_work(s);
    SCOPED_TRACE(i);
    EXPECT_EQ(w->active, 1);
    EXPECT_GE(s->fade, 10);
    EXPECT_LE(s->fade, 12);
    EXPECT_EQ(s->hit_volumes[0]->kind, 6);
    const Vec4& v = w->shot_step;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 50.0f, 1e-3);
    EXPECT_GT(v.z, 40.0f);
    directions.insert({int(std::lround(v.x * 10)), int(std::lround(v.y * 10))});
  }
  EXPECT_EQ(directions.size(), kGunShots) << "each pellet flies its own way";
}

TEST_F(Guns, AStrikeFreesTheShotExceptGun35sUnlessFiredWithRow153) {
  struct Case {
    uint8_t weapon, row;
    uint8_t busy;
  } cases[] = {{35, 151, 1}, {35, 152, 1}, {35, 153, 0}, {32, 151, 0}, {38, 152, 0}};
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  PartObject* s = shot(g, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gun " << int(c.weapon) << " row " << int(c.row));
    weapon(c.weapon);
    arm(s, 100, 100, 10, 300);
    shot_work(s)->row = c.row;
    s->hits_dealt = 1;
    pl_block_of(player)->action_flags[0] = 0;
    part_dispatch(g);
    EXPECT_EQ(shot_work(s)->active, c.busy);
    EXPECT_EQ(pl_block_of(player)->action_flags[0], 0x200u);
  }
}

TEST_F(Guns, WhileAStreamPacedSceneRunsTheGunFreesItsShotsOnceAndFiresNothing) {
  weapon(32);
  ASSERT_NE(body(0x20), nullptr);
  PartObject* g = gun();
  ASSERT_NE(g, nullptr);
  arm(shot(g, 0), 100, 100, 10, 300);
  state_word_a() |= 0x40000000;
  step(g, 151, kFire);
  EXPECT_EQ(shot_work(shot(g, 0))->active, 0);
  arm(shot(g, 0), 100, 100, 10, 300);
  step(g, 151, kFire);
  state_word_a() &= ~0x40000000u;
  EXPECT_EQ(shot_work(shot(g, 0))->active, 1) << "freed only on the scene's first frame";
  for (uint32_t i = 1; i < kGunShots; ++i) EXPECT_EQ(shot_work(shot(g, i))->active, 0);
}

TEST_F(Guns, TheWeaponBodyStrikesWithItsRowsAndTheWeaponsHitSound) {
  weapon(0x24);
  PartObject* b = part_create(player, 0x24, 0, 9, 3, 1, 0);
  ASSERT_NE(b, nullptr);
  b->model = posed_model(1);
  part_dispatch(b);
  ASSERT_EQ(b->routine, kRoutineMain);
  frame(b, parttest::OwnerFrame{.keys = kFire, .action_code = 0x4b});
  ASSERT_TRUE(b->attack_found);
  EXPECT_EQ(b->attack.damage, 20);
  EXPECT_EQ(b->attack.param20, 0x19002404u);
  EXPECT_EQ(active_mask(b), 1u);
  frame(b, parttest::OwnerFrame{.keys = 0, .action_code = 0x4b});
  EXPECT_EQ(active_mask(b), 0u);
}

TEST_F(Guns, TheHeldWeaponStrikesWithItsHoldersTable) {
  struct Case {
    uint8_t holder_class, row;
    int32_t damage;
    uint32_t sound;
  } cases[] = {{0, 0x4a, 5, 0x19002004}, {0, 0x4b, 20, 0x19002004}, {1, 0x4b, 0x50, 0xffffffff}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << int(c.holder_class) << " row " << int(c.row));
    GameObject* holder = c.holder_class == 0 ? static_cast<GameObject*>(player) : actor(1);
    motion_of(holder);
    PartObject* w = part_create(holder, 0x20, 0, 9, 3, 0, 0);
    ASSERT_NE(w, nullptr);
    w->model = posed_model(1);
    part_dispatch(w);
    ASSERT_EQ(w->routine, kRoutineMain);
    EXPECT_FLOAT_EQ(w->hit_volumes[0]->start_radius, 23.0f);
    EXPECT_FLOAT_EQ(w->hit_volumes[0]->local_start.z, -25.0f);
    frame(w, parttest::OwnerFrame{.keys = kFire, .action_code = c.row});
    ASSERT_TRUE(w->attack_found);
    EXPECT_EQ(w->attack.damage, c.damage);
    EXPECT_EQ(w->attack.param20, c.sound);
  }
}

}  // namespace
