// Family 21: the blade spawners, the ground strikes and their bouncing sparks, the envelope
// sprite, the thrown blade's let-go and the enemy slash.
#include "game/effect2/fx21.h"
#include "fx2_weapon_fixture.h"

namespace fx2test {
namespace {

// An effect id packs the bank in its low byte, the family in bits 16 to 23 and the kind in the top
// byte. 21 is 0x15, so 0x06150000, written out in the tests below, is kind 6 of this family in
// bank 0.
constexpr uint8_t kFamily = 21;
constexpr uint8_t kGroundBurst = 4, kSpark = 6;

class Fx21 : public WeaponFamily {
 protected:
  // The direction is 3 long, so a burst with velocity y 1.0 shows that the spawner normalises it.
  // The second argument 0 gives the burst with mist; the falling-spark tests pass 1 instead, where
  // mode 0 makes two sparks and not eight.
  static void ground_strike(uint8_t mode, const Vec4& at) {
    fx21_spawn_weapon_hit(nullptr, 0, mode, at, Vec4{0, 3, 0, 0});
  }
  // Bank 7 and kind 3 give 0x03150007. The casts widen each byte before its shift, so a kind of
  // 0x80 or more cannot overflow a signed int.
  static EffectInstance* make(uint8_t bank, uint8_t kind) {
    return effect_create(uint32_t(bank) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24, 0x210200);
  }
  // The return value alone counts and the screen coordinates are dropped. The spark tests use it
  // as their own measure of whether a spark may end.
  static bool projects(const Vec4& p) {
    IVec4 s;
    return calc_trans_pers_q(s, p, nullptr) != 0;
  }
};

TEST_F(Fx21, AGroundStrikeLaysItsMistAlongTheModesWidthAndItsModesSparks) {
  struct Case {
    uint8_t mode;
    uint32_t mist, sparks;
  } cases[] = {{0, 75, 8}, {1, 120, 10}, {2, 150, 12}, {3, 150, 12}};
  for (const Case& c : cases) {
    ground_strike(c.mode, Vec4{1000, 0, 1000, 1});
    const std::vector<EffectInstance*> bursts = of(kFamily, kGroundBurst);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(uint8_t(bursts[0]->id), 2) << "bank 2";
    EXPECT_FLOAT_EQ(bursts[0]->velocity.y, 1.0f) << "the direction normalised";
    update();
    EXPECT_EQ(pool_count(bursts[0]), c.mist) << int(c.mode);
    EXPECT_EQ(with_id(0x06150000).size(), c.sparks) << int(c.mode);
    EXPECT_EQ(sound_ids(), (std::vector<uint32_t>{0x20000204})) << int(c.mode);
    // A burst left alive would be found again by of() and break the next case's size check of one,
    // and its sound would stay in the list that is compared whole.
    effect_kill_mask(~0u);
    sounds().clear();
  }
}

TEST_F(Fx21, TheGroundStrikeEndsWhenItsMistHasFaded) {
  ground_strike(0, Vec4{1000, 0, 1000, 1});
  EffectInstance* b = of(kFamily, kGroundBurst)[0];
  // The longest mist particle: fade-in 3, hold 19, fade-out 19.
  const int n = updates_until_gone(b, 80);
  // The life is held to a range: more than 26 updates and at most 43.
  EXPECT_GT(n, 2 + 12 + 12);
  EXPECT_LE(n, 3 + 19 + 19 + 2);
}

TEST_F(Fx21, ABouncingSparkLandsOnTheFloorBouncesAndFades) {
  ground_strike(0, Vec4{1000, 0, 1000, 1});
  update();
  EffectInstance* s = with_id(0x06150000)[0];
  const uint8_t bounces = s->parameters[2];
  EXPECT_TRUE(bounces == 1 || bounces == 2);
  // Zero means not landed yet, so a landing seen at n = 0 would be recorded one pass later. Once
  // set, the rest checks run in that same pass and in each later one until the spark is gone.
  int landed = 0;
  for (int n = 0; n < 200 && alive(s); ++n) {
    update();
    if (!alive(s)) break;
    if (s->state[0] == 2 && landed == 0) landed = n;
    if (landed) {
      EXPECT_FLOAT_EQ(s->position.y, 4.0f) << "it rests at the floor + 4";
      EXPECT_EQ(s->flags & 0x1e, 0) << "no frame step and no move after the last bounce";
    }
  }
  EXPECT_GT(landed, 0);
  EXPECT_FALSE(alive(s)) << "faded after its hold";
}

TEST_F(Fx21, ASparkOverNoFloorFallsAndEndsOnTheFirstFrameOffScreenAfterItsLife) {
  // The stage's only floor lies far below: nothing stops the spark within its life.
  floor_at(-50000.0f);
  fx21_spawn_weapon_hit(nullptr, 1, 0, Vec4{0, 1500, 3000, 1}, Vec4{0, 1, 0, 0});
  update();  // the burst and the sparks' first update
  const std::vector<EffectInstance*> sparks = with_id(0x06150000);
  ASSERT_EQ(sparks.size(), 2u) << "mode 0's spark burst";
  EffectInstance* s = sparks[0];
  // Each update tests the place the last one left it at, then moves it on.
  Vec4 tested = s->position;
  float last_y = s->position.y;
  // The count starts at 1 for the update already run, so after update() in the loop the spark has
  // had updates + 1 of them. The 129th is thus the first one checked for being on screen.
  int updates = 1, projected_after_life = 0;
  bool fell = true;
  for (; updates < 1000; ++updates) {
    update();
    if (!alive(s)) break;
    if (updates + 1 > 128) {
      EXPECT_TRUE(projects(tested)) << updates + 1 << ": alive after its life off screen";
      ++projected_after_life;
    }
    // The fall is judged from the 62nd update on, which leaves the early flight along the upward
    // direction out of the check.
    if (updates > 60) fell = fell && s->position.y < last_y;
    last_y = s->position.y;
    tested = s->position;
  }
  EXPECT_GT(updates + 1, 128) << "it lives its 128 frames";
  EXPECT_LT(updates, 1000);
  // The loop breaks before tested is refreshed, so it still holds the place the spark had before
  // its last update.
  EXPECT_FALSE(projects(tested)) << "it ends off screen";
  EXPECT_GT(projected_after_life, 0) << "on screen after its life, it lives on";
  EXPECT_TRUE(fell) << "it keeps falling";
}

TEST_F(Fx21, ASparkOffScreenFromTheStartStillLivesIts128Frames) {
  floor_at(-50000.0f);
  // Far below the view: it never projects.
  fx21_spawn_weapon_hit(nullptr, 1, 0, Vec4{0, -20000, 3000, 1}, Vec4{0, 1, 0, 0});
  update();  // the burst and the sparks' first update
  EffectInstance* s = with_id(0x06150000)[0];
  ASSERT_FALSE(projects(s->position));
  EXPECT_EQ(updates_until_gone(s, 200) + 1, 129) << "128 frames of life, then the off-screen end";
}

TEST_F(Fx21, TheEnvelopeSpriteWithoutAFadeOutKeepsItsAlphaWhileItsSizeSteps) {
  struct Case {
    const char* name;
    int16_t fade_out;
    int lives;  // updates until it ends; 0: it stays
  } cases[] = {
      {"fade-out 0", 0, 0}, {"even fade-out", 4, 4 + 4 + 1}, {"odd fade-out", 3, 4 + 3 + 1}};
  for (const Case& c : cases) {
    EffectInstance* e = make(7, 3);
    ASSERT_NE(e, nullptr);
    // From alpha 0 in steps of 50, two updates reach the peak of 100. A fade-out of 4 then ends
    // the sprite after 4 + 4 + 1 = 9 updates in all, of which 7 are left to wait for; a fade-out
    // of 3 gives 8 and 6.
    fx2::set_alpha(e, 0);
    e->parameters[20] = 100;       // peak
    e->parameters[21] = 50;        // alpha step
    fx2::set_param_s16(e, 24, 3);  // hold
    fx2::set_param_s16(e, 26, c.fade_out);
    fx2::set_param_s16(e, 28, 5);  // size step
    e->scale = 100;
    update(2);
    EXPECT_EQ(alpha_of(e), 100) << c.name;
    if (c.lives == 0) {
      update(60);
      ASSERT_TRUE(alive(e)) << c.name;
      EXPECT_EQ(alpha_of(e), 100) << c.name;
      // The size steps in every update, the first two included: 62 steps of 5 take the scale from
      // 100 to 410.
      EXPECT_EQ(e->scale, 100 + 62 * 5) << c.name;
    } else {
      EXPECT_EQ(updates_until_gone(e, 30), c.lives - 2) << c.name;
    }
    effect_kill_mask(~0u);
  }
}

TEST_F(Fx21, AThrownBladeWhoseTimerRunsOutLetsItsSweepShimmerAndMistGoAtOnce) {
  PartObject* p = blade(Vec4{0, 50, 400, 1}, 30);
  fx21_spawn_weapon_kind(p, 0, 0);
  fx21_spawn_weapon_kind(p, 1, 0);
  update();  // set-ups; the sweep makes its slash and its mist
  EffectInstance* sweep = of(kFamily, 0)[0];
  EffectInstance* shimmer = of(kFamily, 1)[0];
  ASSERT_EQ(of(kFamily, 10).size(), 1u);
  EffectInstance* mist = of(kFamily, 10)[0];
  update(8);
  EXPECT_EQ(alpha_of(sweep), 66);
  EXPECT_EQ(alpha_of(shimmer), 90);
  EXPECT_GT(pool_count(mist), 0u);
  // Clearing the timer by hand lets the effects go while the part itself still exists, so the
  // fades below come from the timer and not from a lost owner.
  work_of(p)->timer0 = 0;
  update();
  EXPECT_EQ(alpha_of(sweep), 66 - 24);
  EXPECT_EQ(alpha_of(shimmer), 90 - 32);
  EXPECT_EQ(mist->state[0], 2);
  EXPECT_TRUE(mist->flags & 0x1000) << "the mist ends once its particles are gone";
  const uint32_t left = pool_count(mist);
  update();
  EXPECT_LE(pool_count(mist), left) << "no particle after the let-go";
  // At 24 an update the sweep goes from 66 to 42 and 18, and at 32 the shimmer goes from 90 to 58
  // and 26, so the third update after the let-go uses up both.
  EXPECT_EQ(updates_until_gone(sweep, 10), 1);
  EXPECT_EQ(updates_until_gone(shimmer, 10), 1);
}

TEST_F(Fx21, TheWeaponKindsTakeTheBladesWorkRecordAndTurnByTheMode) {
  struct Case {
    uint8_t mode;
    int16_t z, turn;
  } cases[] = {{0, 0, -16}, {1, 0, -16}, {2, 64, 12}, {3, -64, -12}};
  PartObject* p = blade(Vec4{10, 20, 30, 1}, 5);
  p->angles = AngleVec{100, 200, 300};
  for (const Case& c : cases) {
    // No update runs before the checks, so they read what the spawner itself wrote. The part's
    // three angles differ, which shows where each value comes from: angle_x 100 is the part's,
    // while angle_z follows the mode and is not the part's 300.
    fx21_spawn_weapon_kind(p, 1, c.mode);
    EffectInstance* e = of(kFamily, 1)[0];
    EXPECT_EQ(e->angle_z, c.z) << int(c.mode);
    EXPECT_EQ(int16_t(e->rotation), c.turn) << int(c.mode);
    EXPECT_EQ(e->angle_x, 100);
    EXPECT_FLOAT_EQ(e->position.z, 30.0f);
    EXPECT_FLOAT_EQ(e->velocity.y, 2.0f);
    effect_kill_mask(~0u);
  }
  fx21_spawn_weapon_kind(p, 0, 2);
  EXPECT_EQ(of(kFamily, 0)[0]->angle_z, 300) << "the sweep takes the part's own";
}

TEST_F(Fx21, TheStraightSlashOpensWithItsImpactHoldsAndFadesInEightUpdates) {
  PartObject* p = blade(Vec4{500, 50, 500, 1}, 30);
  fx21_spawn_weapon_kind(p, 2, 0);
  EffectInstance* s = of(kFamily, 2)[0];
  update();
  EXPECT_EQ(of(8, 0).size() + of(8, 1).size() + of(8, 2).size() + of(8, 3).size() > 0, true)
      << "the impact group on the first frame";
  EXPECT_EQ(alpha_of(s), 56);
  // Half open: the ends lie half of half the mode's length (100) to each side.
  const Vec4* pts = emu::to_ptr<TrailBuffer>(s->buffer)->points.get();
  EXPECT_FLOAT_EQ(pts[0].x, 500.0f - 50.0f);
  EXPECT_FLOAT_EQ(pts[4].x, 500.0f + 50.0f);
  // One update adds a sixteenth of the starting scale: 6656 + 416 = 7072.
  EXPECT_EQ(s->scale, 6656 + 6656 / 16);
  EXPECT_EQ(updates_until_gone(s, 20), 7) << "2 + 4 + 2 updates in all";
}

TEST_F(Fx21, TheEnemySlashTakesItsRollFromTheHitDirectionAndItsPlaceFromTheAttacker) {
  struct Case {
    uint8_t direction;
    int16_t roll;
  } cases[] = {{0, 0}, {3, 512}, {7, 2560}, {9, 3584}};
  GameObject* enemy = character(2, {{100, 10, 100}});
  enemy->last_hit.attacker_yaw = 1234;
  enemy->last_hit.attacker_position = Vec4{7, 8, 9, 1};
  for (const Case& c : cases) {
    enemy->last_hit.direction = c.direction;
    fx21_spawn_on_enemy(enemy);
    const std::vector<EffectInstance*> slashes = with_id(0x07150002);
    ASSERT_EQ(slashes.size(), 1u);
    EXPECT_EQ(slashes[0]->angle_z, c.roll) << int(c.direction);
    EXPECT_EQ(slashes[0]->angle_y, 1234);
    EXPECT_EQ(slashes[0]->category, 0x240400u);
    EXPECT_FLOAT_EQ(slashes[0]->position.y, 8.0f);
    effect_kill_mask(~0u);
  }
  // The four slashes of the loop were killed before any update, so the one sound expected below is
  // asked for by this slash in its first update and not by the spawn call.
  fx21_spawn_on_enemy(enemy);
  update();
  EXPECT_EQ(sound_ids(), (std::vector<uint32_t>{0x22000204}));
  EXPECT_EQ(updates_until_gone(with_id(0x07150002)[0], 20), 2 + 4 + 8 - 1);
}

TEST_F(Fx21, TheBladeRibbonAndGlintsNeedThePartOfKind2) {
  // Without a part of kind 2 nothing may be made. The same call after part() makes the ribbon, one
  // glint of bank 7 and twenty of bank 2, numbered 0 to 19 in parameters[3].
  fx21_spawn_on_part2(obj_player());
  EXPECT_TRUE(live().empty());
  PartObject* p = part(obj_player(), 2, {{100, 50, 100}});
  fx21_spawn_on_part2(obj_player());
  EXPECT_EQ(with_id(0x08150007).size(), 1u);
  EXPECT_EQ(with_id(0x09150007).size(), 1u);
  const std::vector<EffectInstance*> small = with_id(0x09150002);
  ASSERT_EQ(small.size(), 20u);
  for (uint32_t i = 0; i < small.size(); ++i) {
    EXPECT_EQ(small[i]->parameters[3], i);
    EXPECT_EQ(small[i]->owner2.get(), static_cast<GameObject*>(p));
  }
  EffectInstance* ribbon = with_id(0x08150007)[0];
  EffectInstance* glint = with_id(0x09150007)[0];
  EXPECT_EQ(updates_until_gone(ribbon, 40), 6 + 14 + 8);
  EXPECT_FALSE(alive(glint));
  EXPECT_FALSE(alive(small[0]));
}

// The thrown blade's own draws, the sweep and shimmer alone (their children ended).
class Fx21Draw : public Fx21 {
 protected:
  EffectInstance* alone(uint8_t kind, const Vec4& at) {
    PartObject* p = blade(at, 30);
    fx21_spawn_weapon_kind(p, kind, 0);
    update(3);
    EffectInstance* e = of(kFamily, kind)[0];
    // Other live effects, such as the sweep's slash and mist, could add records of their own and
    // upset the exact counts below.
    for (EffectInstance* x : live())
      if (x != e) effect_kill(x);
    return e;
  }
};

TEST_F(Fx21Draw, TheSweepDrawsTwoBandsOfSixteenQuadsWhereTheyProject) {
  alone(0, Vec4{0, 0, 600, 1});
  draw();
  const std::vector<drawtest::Record> quads = drawtest::records();
  EXPECT_EQ(quads.size(), 32u);
}

TEST_F(Fx21Draw, TheShimmerDrawsEightQuadsAndTheFrameCopyInItsPositionsBucket) {
  alone(1, Vec4{0, 0, 600, 1});
  draw();
  const std::vector<drawtest::Record> r = drawtest::records();
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(drawtest::rd32(r.back().at, 4), 0x08080000u) << "the frame copy comes last";
  for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_EQ(r[i].bucket, r.back().bucket);
}

TEST_F(Fx21Draw, TheShimmerDrawsNothingWhenItsPositionDoesNotProject) {
  // The place is the mirror of the one above, at z -600 instead of 600. The frame copy must be
  // missing along with the quads.
  alone(1, Vec4{0, 0, -600, 1});
  draw();
  EXPECT_TRUE(drawtest::records().empty());
}

}  // namespace
}  // namespace fx2test
