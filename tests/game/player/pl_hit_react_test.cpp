// The hits the player receives: the damage formula, the stunned time, the guard outcomes and the
// reaction chosen from the attack and the stagger accumulator.
#include <cstring>
#include <set>
#include <vector>

#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_tables.h"
#include "game/menu/challenge.h"
#include "game/player/pl_hit_record.h"
#include "game/player/player_lockon.h"
#include "hit_world.h"

namespace {

using Attack = hittest::HitWorld::Attack;

// The accumulator in stun and the variant in sub both change what a hit does, so each test starts
// idle with both at zero.
class HitReactTest : public hittest::HitWorld {
 protected:
  void SetUp() override {
    HitWorld::SetUp();
    pl_state_word_set(player, kPlStIdle);
    player->stun = 0;
    player->sub = 0;
  }
};

struct AmountCase {
  const char* name;
  int32_t hp, hp_max;
  uint8_t variant;
  bool guarding;
  uint32_t attr;
  bool challenge;
  uint16_t setting;
  // The damage put in is 100 in each case, so the expected value reads as a percentage.
  int32_t expected;
};

TEST_F(HitReactTest, DamageAmountFollowsHealthVariantGuardAndChallenge) {
  // Reduced damage depends on health as a share of the maximum: 50 of 100 still takes 100, 40
  // takes 90 and 5 takes 50. A maximum of zero or below counts as 1, so 3 of -5 is full health.
  // The lethal row gives 101, one more than the health that is left.
  const AmountCase cases[] = {
      {"full health", 100, 100, 0, false, 0, false, 0, 100},
      {"5% health takes half", 5, 100, 0, false, 0, false, 0, 50},
      {"half health", 50, 100, 0, false, 0, false, 0, 100},
      {"40% health", 40, 100, 0, false, 0, false, 0, 90},
      {"variant 1", 100, 100, 1, false, 0, false, 0, 85},
      {"variant 2", 100, 100, 2, false, 0, false, 0, 65},
      {"variant 3", 100, 100, 3, false, 0, false, 0, 100},
      {"guarded unguardable halves", 100, 100, 0, true, 0x400, false, 0, 50},
      {"guarded without 0x400", 100, 100, 0, true, 0, false, 0, 100},
      {"challenge setting 1", 100, 100, 0, false, 0, true, 1, 66},
      {"challenge setting 2", 100, 100, 0, false, 0, true, 2, 80},
      {"challenge other setting", 100, 100, 0, false, 0, true, 0, 50},
      {"lethal", 100, 100, 0, false, 0x2, false, 0, 101},
      {"no maximum counts as 1", 100, 0, 0, false, 0, false, 0, 100},
      {"negative maximum counts as 1", 3, -5, 0, false, 0, false, 0, 100},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.name);
    actor()->hp = c.hp;
    actor()->hp_max = c.hp_max;
    player->sub = c.variant;
    b->player_flags2 = c.guarding ? 0x2 : 0;
    g_Challenge.mode_option = c.setting;
    // The challenge bit sits in a shared state word, so it is cleared as well as set; otherwise
    // the rows after a challenge would be scaled too.
    if (c.challenge)
      state_word_a() |= kSysChallenge;
    else
      state_word_a() &= ~kSysChallenge;
    EXPECT_EQ(pl_damage_amount(player, 100, c.attr, 0), c.expected);
  }
}

TEST_F(HitReactTest, RecoveryTimeIsSixFramesAPercentClampedTo60To150) {
  struct Case {
    int32_t damage, hp_max;
    uint8_t expected;
  };
  // 20 of 100 is 20 percent, and 6 x 20 gives 120 frames; 1 percent gives 6, raised to 60, and 40
  // percent gives 240, cut to 150. Negative damage and a maximum of zero or below end at the upper
  // bound.
  const Case cases[] = {{10, 100, 60}, {20, 100, 120}, {40, 100, 150}, {1, 100, 60},
                        {-5, 100, 150}, {10, 0, 150}, {10, -1, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.damage << " of " << c.hp_max);
    actor()->hp_max = c.hp_max;
    pl_recovery_time(player, c.damage);
    EXPECT_EQ(b->hit.recovery, c.expected);
  }
}

// No hit is recorded before the call, so a result of 0 here means there was nothing to take.
TEST_F(HitReactTest, NoRecordedHitNoReaction) {
  EXPECT_EQ(pl_damage_react(player), 0);
  EXPECT_EQ(actor()->hp, 100);
}

TEST_F(HitReactTest, AJustGuardParriesAndLocksTheAttacker) {
  guard_up();
  // One frame of guard lies inside the window of 4, which makes this a just guard.
  b->guard_frames = 1;
  b->hit.guard_window = 4;
  receive(weapon, {});
  EXPECT_EQ(pl_damage_react(player), 2);
  // The low byte of the word is the state and the next byte the sub-state, so 0x209 is state 9,
  // sub-state 2.
  EXPECT_EQ(pl_state_word(player), 0x209u);
  EXPECT_EQ(b->lockon_target.get(), attacker);
  EXPECT_TRUE(b->lockon_flags & kLockHeld);
  EXPECT_EQ(actor()->hp, 100);
  // The recorded hit is used up by the reaction, so a second call would not take it again.
  EXPECT_EQ(b->hit.received, 0);
}

TEST_F(HitReactTest, AGuardOutsideTheWindowOrACrushingAttackDoesNotParry) {
  struct Case {
    uint8_t guard_frames;
    uint32_t lo;
    uint32_t state_word;
  };
  // Difficulty 1: the timely window is max(4 x 3 / 2, 3) = 6 frames.
  const Case cases[] = {{4, 0, 0x109}, {1, 0x10, 0x309}, {7, 0x10, 0x409}, {5, 0x8, 0x109},
                        {6, 0x8, 0x309}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.guard_frames) << " " << c.lo);
    pl_state_word_set(player, kPlStGuard);
    b->player_flags2 = 0x2;
    b->guard_frames = c.guard_frames;
    b->hit.guard_window = 4;
    // Stagger left by the row before could push this guard over its limit and change the outcome
    // for a reason the row does not name.
    b->hit.guard_stagger = 0;
    receive(weapon, {.lo = c.lo});
    EXPECT_EQ(pl_damage_react(player), 2);
    EXPECT_EQ(pl_state_word(player), c.state_word);
    EXPECT_FALSE(b->lockon_flags & kLockHeld) << "a just guard that does not parry lets go";
  }
}

TEST_F(HitReactTest, UnguardableAttacksAreTakenWithTheGuardUp) {
  // Either bit alone defeats the guard: 0x400 in the low word or 0x2 in the high word. The default
  // hit takes 10, leaving 90, and with 0x400 only 5 is taken, leaving 95.
  for (const Attack& a : {Attack{.lo = 0x400}, Attack{.hi = 0x2}}) {
    actor()->hp = 100;
    guard_up();
    // These values would make a just guard, so the hit gets through because of the attack and not
    // because of bad timing.
    b->guard_frames = 0;
    b->hit.guard_window = 4;
    receive(weapon, a);
    EXPECT_EQ(pl_damage_react(player), 1);
    EXPECT_EQ(actor()->hp, a.lo == 0x400 ? 95 : 90) << "0x400 halves the guarded damage";
    pl_state_word_set(player, kPlStIdle);
  }
}

TEST_F(HitReactTest, GuardStaggerGrowsOnlyAboveTheEasiestDifficulty) {
  for (uint8_t difficulty : {0, 1}) {
    SCOPED_TRACE(int(difficulty));
    game_difficulty = difficulty;
    b->hit.guard_stagger = 0;
    // Zero means that the heavy outcome never came, which is what the easiest difficulty expects;
    // counting from 1 keeps the first hit apart from that.
    uint32_t heavy_at = 0;
    for (uint32_t i = 1; i <= 10; ++i) {
      // Each hit changes the state, so the guard is raised again before the next. The stagger is
      // not reset here, because its growth over the ten hits is what the test measures.
      pl_state_word_set(player, kPlStGuard);
      b->player_flags2 = 0x2;
      b->guard_frames = 200;  // held long: neither just nor timely
      receive(weapon, {.push = 100});
      ASSERT_EQ(pl_damage_react(player), 2);
      if (heavy_at == 0 && pl_state_word(player) == 0x309) heavy_at = i;
    }
    if (difficulty == 0) {
      EXPECT_EQ(b->hit.guard_stagger, 0);
      EXPECT_EQ(heavy_at, 0u) << "the guard never breaks through stagger";
    } else {
      // Each hit adds a push of 100. Six make 600, still within 620, and the seventh makes 700 and
      // breaks through.
      EXPECT_EQ(heavy_at, 7u) << "700 passes the limit of 620";
    }
  }
}

TEST_F(HitReactTest, SpecialModeDeflectsWithoutDamage) {
  // No guard is raised here, so the blow is turned away by the mode alone. The result is 0, as for
  // no hit, where a guard gives 2.
  b->player_flags |= kPlSpecialMode;
  receive(weapon, {});
  EXPECT_EQ(pl_damage_react(player), 0);
  EXPECT_EQ(actor()->hp, 100);
  EXPECT_EQ(pl_state_word(player), 0u);
}

// The stagger is the accumulator before the hit, stagger_after what must be left in it. A result
// of 1 means a reaction was started, 0 that the state was left as it was.
struct ReactionCase {
  const char* name;
  uint8_t k;
  uint16_t stagger;
  uint32_t lo, hi, act_flags;
  int32_t result;
  uint32_t state_word;
  uint16_t stagger_after;
};

TEST_F(HitReactTest, ReactionByKindAndStagger) {
  // In the state word the low byte 0x0a is the reaction state and the next byte its form: kind 4
  // gives form 6, kind 15 form 4 and kind 16 form 5. An accumulator of 621 raises the reaction and
  // falls to 0, while 620 does neither. Kind 16 leaves 620, so the next push at all takes it over
  // the limit.
  const ReactionCase cases[] = {
      {"flinch", 0, 0, 0, 0, 0, 1, 0x0a, 0},
      {"knock-back", 1, 0, 0, 0, 0, 1, 0x10a, 0},
      {"knock-down", 2, 0, 0, 0, 0, 1, 0x20a, 0},
      {"blown away", 4, 0, 0, 0, 0, 1, 0x60a, 0},
      {"kind 15 of type 0", 15, 0, 0, 0, 0, 1, 0x40a, 0},
      {"kind 16 of type 0", 16, 0, 0, 0, 0, 1, 0x50a, 620},
      {"stagger promotes 0 to 1", 0, 621, 0, 0, 0, 1, 0x10a, 0},
      {"stagger promotes 16 to 2", 16, 621, 0, 0, 0, 1, 0x20a, 0},
      {"stagger at the limit does not promote", 0, 620, 0, 0, 0, 1, 0x0a, 620},
      {"no reaction below the limit", 0, 100, 0x8000, 0, 0, 0, 0, 100},
      {"flinch only pushes in a closed combo", 0, 0, 0, 0, 0x400, 0, 0, 0},
      {"an attack that asks for the flinch gets it in a closed combo", 0, 0, 0, 0x80, 0x400, 1, 0x0a, 0},
  };
  for (const ReactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    pl_state_word_set(player, kPlStIdle);
    actor()->hp = 100;
    b->action_flags[0] = c.act_flags;
    player->stun = c.stagger;
    receive(weapon, {.lo = c.lo, .hi = c.hi, .reaction = c.k});
    EXPECT_EQ(pl_damage_react(player), c.result);
    EXPECT_EQ(pl_state_word(player), c.state_word);
    EXPECT_EQ(player->stun, c.stagger_after);
    EXPECT_EQ(actor()->hp, 90) << "the damage is taken in every case";
  }
}

int32_t held_by_the_grab(GameObject*) { return 0; }

TEST_F(HitReactTest, AGrabbingHitStartsThePartsInteractionWithItsPartner) {
  // The action number comes from the registration. It must not be 0, since 0 in grab_action means
  // that the part has no grab.
  const uint32_t action = pl_interact_routine_add(held_by_the_grab);
  ASSERT_NE(action, 0u);
  struct Case {
    const char* name;
    uint32_t action;
    bool partner;
    int32_t result;
    uint8_t state;
  };
  // A grab needs both an action and a partner. When either is missing, the hit falls back to its
  // reaction kind 0, which is state 10, and still counts as a reaction.
  const Case cases[] = {{"the part's grab", action, true, 1, kPlStateInteract},
                        {"a part without a grab action reacts as its kind says", 0, true, 1, 10},
                        {"a grab without a partner starts none", action, false, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case really starts an interaction. It has to be ended here, or the next cases
    // would begin while still held.
    pl_interact_end(player, -1);
    pl_state_word_set(player, kPlStIdle);
    actor()->hp = 100;
    weapon->grab_action = c.action;
    weapon->grab_partner = c.partner ? static_cast<GameObject*>(attacker) : nullptr;
    receive(weapon, {.hi = kAtkHiGrab, .reaction = 0});
    EXPECT_EQ(pl_damage_react(player), c.result);
    EXPECT_EQ(player->state, c.state);
    EXPECT_EQ(b->interact_object.get(), c.state == kPlStateInteract ? attacker : nullptr);
  }
  weapon->grab_action = 0;
  weapon->grab_partner = nullptr;
}

TEST_F(HitReactTest, StunnedAndAirborneHitsKnockDown) {
  // State 19 is the stunned one. Even the lightest reaction kind then gives 0x30a, a different
  // form from the airborne knock-down below.
  pl_state_word_set(player, 19);
  receive(weapon, {.reaction = 0});
  EXPECT_EQ(pl_damage_react(player), 1);
  EXPECT_EQ(pl_state_word(player), 0x30au);

  pl_state_word_set(player, kPlStIdle);
  // Bit 0x2 marks the player as airborne. The hit turns it into 0x1, and a flinch of kind 0
  // becomes the knock-down 0x20a.
  b->hit_state = 0x2;
  actor()->hp_max = 100;
  receive(weapon, {.damage = 20, .reaction = 0});
  EXPECT_EQ(pl_damage_react(player), 1);
  EXPECT_EQ(pl_state_word(player), 0x20au);
  EXPECT_EQ(b->hit_state & 0x3, 0x1u);
  EXPECT_EQ(b->hit.recovery, 6 * 20) << "the knock-down's stunned time by the damage taken";
}

TEST_F(HitReactTest, ALethalHitDiesAtOnceUnlessItKnocksDown) {
  struct Case {
    uint8_t k;
    uint32_t lo;
    uint32_t state_word;
    int32_t result;
    int32_t hp;
  };
  // With 5 health and 500 damage the health ends at -1, not at -495. Kinds 0 and 1 go straight to
  // state 0x0c, while kinds 2 and 4 keep their fall and report the death by the result 3 alone. An
  // attack with 0x4 stops at 0 health and gives an ordinary flinch.
  const Case cases[] = {{0, 0, 0x0c, 3, -1},   {1, 0, 0x0c, 3, -1}, {2, 0, 0x20a, 3, -1},
                        {4, 0, 0x60a, 3, -1},  {0, 0x4, 0x0a, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.k) << " " << c.lo);
    pl_state_word_set(player, kPlStIdle);
    actor()->hp = 5;
    receive(weapon, {.lo = c.lo, .damage = 500, .reaction = c.k});
    EXPECT_EQ(pl_damage_react(player), c.result);
    EXPECT_EQ(pl_state_word(player), c.state_word);
    EXPECT_EQ(actor()->hp, c.hp);
  }
}

// The whole frame routine runs here instead of the reaction alone. State 10 with sub-state 2 is
// the word 0x20a of a knock-down, and the cleared record keeps the next frame from taking the same
// hit again.
TEST_F(HitReactTest, TheFrameRoutineTakesTheRecordedHitBeforeTheStatesChoice) {
  receive(weapon, {.reaction = 2});
  frame();
  EXPECT_EQ(player->state, 10);
  EXPECT_EQ(player->sub_state, 2);
  EXPECT_EQ(actor()->hp, 90);
  EXPECT_EQ(b->hit.received, 0);
}

TEST_F(HitReactTest, TheHitSoundPlaysAtTheStruckVolume) {
  receive(weapon, {.sound = 0x1234});
  // Sounds made while the hit was being recorded are dropped, so the first one left comes from the
  // reaction.
  pltest::g_calls.sounds.clear();
  pl_damage_react(player);
  ASSERT_FALSE(pltest::g_calls.sounds.empty());
  EXPECT_EQ(pltest::g_calls.sounds[0].id, 0x1234u);
}

TEST_F(HitReactTest, TheHitCallbackSetsTheDefaultGuardWindowAndTheFrameVolumesFollowTheGuard) {
  b->hit.guard_window = 0;
  pl_hit_receive(player);
  EXPECT_EQ(b->hit.received, 0) << "nothing struck the player";
  // The checks need a volume in slot 0, so one is attached if the player has none.
  if (player->hit_volume_count == 0) ASSERT_EQ(hit_volume_attach(player, 1), 0);
  HitVolume* v = player->hit_volumes[0].get();
  // While the invulnerability timer runs the volume is inactive and cannot be struck. Once it is 0
  // the volume is active again, and bits 0x18 are set and cleared with the guard.
  b->invuln_timer = 3;
  pl_hit_volumes_frame(player);
  EXPECT_EQ(v->active, 0);
  b->invuln_timer = 0;
  guard_up();
  pl_hit_volumes_frame(player);
  EXPECT_EQ(v->active, 1);
  EXPECT_EQ(v->flags & 0x18, 0x18u);
  b->player_flags2 = 0;
  pl_hit_volumes_frame(player);
  EXPECT_EQ(v->flags & 0x18, 0u);
}

// A blow taken in the special mode is deflected: the pad gives the guard's short buzz for the
// blow's strength (the motors' frames and the ramp's start), not the heavier knock-back shake.
TEST_F(HitReactTest, ADeflectedBlowBuzzesThePadByItsStrength) {
  struct Case {
    uint8_t strength;
    uint16_t small_frames;
    int32_t ramp_from, ramp_frames;
  } cases[] = {{1, 6, 20, 8}, {3, 10, 30, 20}, {8, 14, 60, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.strength));
    b->player_flags |= kPlSpecialMode;
    receive(weapon, {});
    // Written after the hit is received, so that the strength is the row's own whatever the
    // recording put there.
    player->last_hit.param18 = c.strength;
    // The port is emptied so that motor frames left from the row before cannot pass for this
    // row's.
    g_Pad.ports[0] = PadPort{};
    EXPECT_EQ(pl_damage_react(player), 0);
    const PadPort& port = g_Pad.ports[0];
    EXPECT_EQ(port.small_motor[0].frames_left, c.small_frames);
    // The motor level is kept in units of 1/256, so a ramp that starts from 20 is stored as 5120.
    EXPECT_EQ(port.large_motor[0].level, c.ramp_from * 256);
    EXPECT_EQ(port.large_motor[0].frames_left, c.ramp_frames);
  }
}

// An attack that asks for its part's own effect: part kind 153 lays the joint flare of row 15 on
// the player for the attack's sub-kinds 3 and 5, the flare of row 14 for the others.
TEST_F(HitReactTest, AttachedKind153LaysItsJointFlareOnThePlayerByTheAttacksSubKind) {
  g_System.resident_top = 0x1000000;
  effect_pool_build(16);
  const std::vector<uint8_t> blob = fixture::effect_blob(
      std::vector<std::vector<fixture::EffectFrame>>(2, {fixture::EffectFrame{0, 250}}));
  // The registration takes a 32-bit emulated address, so the blob is copied out of the vector into
  // console memory, which also has to outlast the effects that read it.
  auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
  ASSERT_NE(at, nullptr);
  std::memcpy(at, blob.data(), blob.size());
  effect_register_data(emu::to_addr(at), 3, 0, uint32_t(blob.size()));
  PartObject* flare_part = part_of(attacker, 153);
  ASSERT_NE(flare_part, nullptr);
  struct Case {
    uint8_t sub;
    uint8_t row;
  } cases[] = {{2, 14}, {3, 15}, {4, 14}, {5, 15}, {6, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.sub));
    // Flares of earlier rows may still be active, so the instances present before the call are
    // remembered and left out of the count afterwards.
    std::set<const EffectInstance*> before;
    for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      before.insert(x);
    LastHitBlock& h = player->last_hit;
    h = LastHitBlock{};
    // The attacker is the part and not the enemy that carries it, since the effect is chosen by
    // the part's kind, 153.
    h.attacker = flare_part;
    h.attack_flags = kAtkPartEffect;
    h.attack_id = c.sub;
    h.owner_class = 2;
    pl_hit_effect_by_part(player);
    std::vector<uint8_t> kinds;
    for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      if (!before.count(x) && uint8_t(x->id >> 16) == 9 && x->owner.get() == player)
        kinds.push_back(uint8_t(x->id >> 24));
    ASSERT_EQ(kinds.size(), 1u);
    // The row's kind field is masked before the comparison, so other bits stored in it do not
    // count as part of the kind.
    EXPECT_EQ(kinds[0], fx09::JointEffectRows[c.row].kind & fx09::kRowKindMask);
  }
}

// A knock-down chosen by the attack's reaction stuns the player for a time by the damage taken,
// as one from the air does.
TEST_F(HitReactTest, AKnockDownByTheReactionStunsByTheDamageTaken) {
  struct Case {
    int32_t damage;
    uint8_t recovery;
  } cases[] = {{20, 6 * 20}, {5, 60}, {40, 150}};
  actor()->hp_max = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    pl_state_word_set(player, kPlStIdle);
    // With no airborne bit set, the knock-down has to come from reaction kind 2 and not from the
    // rule for hits in the air.
    b->hit_state = 0;
    // Cleared so that a time left by the row before cannot pass for one stored by this hit.
    b->hit.recovery = 0;
    receive(weapon, {.damage = c.damage, .reaction = 2});
    EXPECT_EQ(pl_damage_react(player), 1);
    EXPECT_EQ(pl_state_word(player), 0x20au);
    EXPECT_EQ(b->hit.recovery, c.recovery);
  }
}

}  // namespace
