/*
 * Checks the path of an attack from its table row to the object it strikes. A row is loaded into a
 * part, which also adjusts the part's volumes; the volume test pairs the part with a target;
 * obj_hit_receive then copies the attack into the target's last_hit and changes stun, countdown
 * and hit-stop. Further tests cover direction classes, vibration presets and preset vectors. The
 * volume test has to run before a hit can be received, and the volume pool, pads and system object
 * are shared state that tests reset where they need a fresh start.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_pad.h"
#include "class/c_system.h"
#include "game/object/attack_record.h"
#include "game/object/hit_reception.h"
#include "hit_volume_world.h"

namespace {

using hittest::HitWorld;

AttackRecord row(uint32_t id, int32_t damage = 0, uint32_t attack_flags = 0,
                 uint32_t second_flags = 0) {
  AttackRecord r{};
  r.id = id;
  r.damage = damage;
  r.attack_flags = attack_flags;
  r.second_flags = second_flags;
  return r;
}

class AttackWorld : public HitWorld {
 protected:
  // An attack table in console memory, ended by id 0xff.
  AttackRecord* table(std::initializer_list<AttackRecord> rows) {
    // One row more than given, for the end mark that stops a search which finds no match.
    auto* t = emu::console_static<AttackRecord>(uint32_t(rows.size()) + 1);
    uint32_t i = 0;
    for (const AttackRecord& r : rows) t[i++] = r;
    t[i].id = kAttackTableEnd;
    return t;
  }
  PartObject* part_on(GameObject* owner) { return static_cast<PartObject*>(part_of(owner)); }
  // The part's volume 0 strikes the target's volume 0 in this frame's test.
  void strike(PartObject* part, GameObject* target, uint32_t target_flags = 0) {
    put(part, 0, 0, {0, 0, 0}, 1.0f, kHitAttacker);
    put(target, 0, 3, {1, 0, 0}, 1.0f, target_flags);
    list({part, target});
    ASSERT_EQ(hit_volume_test_all(), 1u);
  }
};

TEST_F(AttackWorld, LoadingAnAttackFindsItsRowByTheIdByte) {
  PartObject* p = part_on(actor(2));
  const AttackRecord* t = table({row(0x01, 10), row(0x205, 20), row(0x05, 30)});
  AttackRecord dest = row(0x77, 99);
  EXPECT_EQ(part_attack_load(p, &dest, t, 0x05), 1);
  // Row 0x205 has low byte 0x05 and comes before the row whose whole id is 0x05, so damage is 20
  // and not 30.
  EXPECT_EQ(dest.damage, 20);  // the first row whose low byte matches
  EXPECT_EQ(part_attack_load(p, &dest, t, 0x06), 0);
  EXPECT_EQ(dest.damage, 20);  // the table ended first: the record stays
  EXPECT_EQ(part_attack_load(p, &dest, nullptr, 0x05), 0);
}

TEST_F(AttackWorld, LoadingAnAttackFitsThePartsVolumesToItsOwnersSide) {
  // The three bits a load may rewrite. They are set on the volumes beforehand so that clearing
  // shows, while 0x1 stands for a bit the load must leave alone.
  constexpr uint32_t kOldBits = kHitSideA | kHitGroupB | kHitFirstContact;
  struct Case {
    const char* what;
    uint8_t owner_class;
    uint32_t attack_flags, second_flags;
    uint8_t kind;        // what kinds 5, 6 and 10 become (3 never changes)
    uint32_t set_flags;  // of kOldBits, besides the kept bit 0x1
  } cases[] = {
      {"enemy, side bit asked", 2, 0x80, kAttackSecondSideA, 5, kOldBits},
      {"enemy, side bit not asked", 3, kAttackGroupB, 0, 5, kHitGroupB | kHitFirstContact},
      {"player, plain", 0, 0, 0, 5, 0},
      {"player, kind 6", 0, kAttackKind6 | 0x100, 0, 6, 0},
      {"player, kind 10 by 0x100", 1, 0x100, 0, 10, 0},
      {"player, kind 10 by 0x8000000", 0, 0x8000000, 0, 10, 0},
      {"player, group", 0, kAttackGroupB, 0, 5, kHitGroupB},
      {"player, first contact", 1, kAttackFirstContact, 0, 5, kHitFirstContact},
      {"player, side", 0, 0, kAttackSecondSideA, 5, kHitSideA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* owner =
        c.owner_class == 0 ? static_cast<GameObject*>(player) : actor(c.owner_class);
    PartObject* p = part_on(owner);
    const uint8_t kinds[4] = {5, 6, 10, 3};
    for (uint32_t i = 0; i < 4; ++i) put(p, i, kinds[i], {}, 1.0f, 0x1 | kOldBits);
    const AttackRecord* t = table({row(7, 0, c.attack_flags, c.second_flags)});
    ASSERT_EQ(part_attack_load(p, &p->attack, t, 7), 1);
    const bool enemy = c.owner_class >= 2;
    for (uint32_t i = 0; i < 4; ++i) {
      const HitVolume* v = p->hit_volumes[i].get();
      // The condition groups as (i == 3 || enemy): kind 3 and enemy volumes keep their kind, the
      // others take the case's.
      EXPECT_EQ(v->kind, i == 3 || enemy ? kinds[i] : c.kind) << i;
      EXPECT_EQ(v->flags, 0x1 | c.set_flags) << i;
    }
  }
}

TEST_F(AttackWorld, AHitCopiesTheAttackScaledByTheAttackLevel) {
  struct Case {
    int32_t damage;
    uint8_t level;
    int32_t dealt;
  } cases[] = {{30, 70, 21}, {30, 155, 46}, {-30, 70, -21}, {30, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Restarts the volume pool so that volumes of the previous case cannot take part in this one's
    // test.
    hit_volume_pool_init();
    GameObject* enemy = actor(2);
    enemy->position = Vec4{0, 0, -10, 1};
    enemy->prev_position = Vec4{0, 0, -12, 1};
    enemy->angles.y = 100;
    PartObject* p = part_on(enemy);
    p->attack_level = c.level;
    p->attack = row(0x33, c.damage, 0x20, 0x40);
    p->attack.direction = 0x104;
    p->attack.stun = 3;
    p->attack.recovery = 0x1210;
    p->attack.hit_stop = 9;
    p->attack.param17 = 5;
    p->attack.param18 = 18;
    p->attack.param19 = 19;
    p->attack.param20 = 0x2020;
    p->owner_class = 2;
    p->owner_kind = 0x40;
    p->owner_sub = 7;
    GameObject* npc = actor(3);
    npc->stun = 100;
    strike(p, npc);
    ASSERT_EQ(obj_hit_receive(npc), 1);
    const LastHitBlock& h = npc->last_hit;
    EXPECT_EQ(h.damage, c.dealt);
    EXPECT_EQ(h.attack_flags, 0x20u);
    EXPECT_EQ(h.second_flags, 0x40u);
    EXPECT_EQ(h.attacker.get(), p);
    EXPECT_EQ(h.attack_volume.get(), p->hit_volumes[0].get());
    EXPECT_EQ(h.own_volume.get(), npc->hit_volumes[0].get());
    EXPECT_EQ(h.attack_id, 0x33);
    // Of the direction word 0x104 the record keeps 4.
    EXPECT_EQ(h.direction, 4);
    EXPECT_EQ(h.direction_class, 3);  // the owner stands behind, direction 4
    EXPECT_EQ(h.param17 + h.param18 + h.param19, 5 + 18 + 19);
    EXPECT_EQ(h.param20, 0x2020u);
    // Packs three keys into one comparison: 2 * 0x10000 + 0x40 * 0x100 + 7 is 0x24007.
    EXPECT_EQ(h.owner_class * 0x10000 + h.owner_kind * 0x100 + h.owner_sub, 0x24007);
    EXPECT_EQ(h.attacker_position, enemy->position);
    EXPECT_EQ(h.attacker_prev_position, enemy->prev_position);
    EXPECT_EQ(h.attacker_yaw, 100);
    // Stun counts twentyfold, 3 * 20 = 60 on top of 100. The same sum is expected at all four
    // levels, so the attack level scales damage but not stun.
    EXPECT_EQ(npc->stun, 160);
    EXPECT_EQ(h.stun_added, 60);
    // From recovery 0x1210 the expected countdown is 0x10 + 5, which is 21.
    EXPECT_EQ(npc->countdown, 0x10 + 5);
    // Hit-stop goes to the part's owner as well as to the struck object.
    EXPECT_EQ(enemy->hit_stop, 9);
    EXPECT_EQ(h.hit_stun, 9) << "the struck object keeps the attack's hit-stop";
  }
}

TEST_F(AttackWorld, StunStopsAt0x7fffAndHitStopNeedsAnOwnerThatIsNoPart) {
  struct Case {
    const char* what;
    bool owner_is_part;
    uint32_t struck_flags;
    uint8_t hit_stop;
  } cases[] = {
      {"owner an actor", false, 0, 9},
      {"struck volume refuses hit-stop", false, kHitNoHitStop, 0},
      {"owner a part", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hit_volume_pool_init();
    GameObject* owner = c.owner_is_part ? actor(4) : actor(2);
    PartObject* p = part_on(owner);
    p->attack = row(1, 10);
    p->attack.stun = 2000;
    p->attack.hit_stop = 9;
    GameObject* npc = actor(3);
    npc->stun = 0x7000;
    strike(p, npc, c.struck_flags);
    ASSERT_EQ(obj_hit_receive(npc), 1);
    // 0x7000 is 28672, and 2000 * 20 adds 40000, so the sum of 68672 is held at the limit. The
    // record still notes the full 40000, not the part that fitted.
    EXPECT_EQ(npc->stun, kStunMax);
    EXPECT_EQ(npc->last_hit.stun_added, 40000);
    EXPECT_EQ(owner->hit_stop, c.hit_stop);
    EXPECT_EQ(npc->last_hit.hit_stun, 9) << "whoever owns the attack";
  }
}

TEST_F(AttackWorld, AnAttackerThatIsNoPartStrikesWithAZeroedRecord) {
  GameObject* enemy = actor(2);
  // A stun on the attacker itself must not pass for the attack's stun; the target is expected to
  // end at 0.
  enemy->stun = 7;
  GameObject* npc = actor(3);
  EXPECT_EQ(obj_hit_receive(npc), 0);  // nothing taken yet
  put(enemy, 0, 0, {0, 0, 0}, 1.0f, kHitAttacker);
  put(npc, 0, 3, {1, 0, 0}, 1.0f);
  list({enemy, npc});
  ASSERT_EQ(hit_volume_test_all(), 1u);
  ASSERT_EQ(obj_hit_receive(npc), 1);
  EXPECT_EQ(npc->last_hit.attacker.get(), enemy);
  EXPECT_EQ(npc->last_hit.damage, 0);
  EXPECT_EQ(npc->last_hit.attack_flags, 0u);
  // With no part to supply the owner's keys, the class comes from the attacker itself.
  EXPECT_EQ(npc->last_hit.owner_class, 2);
  EXPECT_EQ(npc->stun, 0);
}

TEST_F(AttackWorld, APartNotesTheFirstObjectItStruck) {
  PartObject* p = part_on(actor(2));
  GameObject* npc = actor(3);
  npc->sub = 4;
  EXPECT_EQ(part_hit_first(p), nullptr);
  strike(p, npc, 0x100);
  EXPECT_EQ(part_hit_first(p), npc);
  EXPECT_EQ(p->struck.get(), npc);
  EXPECT_EQ(p->struck_volume_flags, 0x100u);
  EXPECT_EQ(p->struck_volume_index, 0);
  EXPECT_EQ(p->struck_class * 0x10000 + p->struck_kind * 0x100 + p->struck_sub, 0x34004);
  EXPECT_EQ(p->contact_point, npc->hit_volumes[0]->contact_points[0]);
  // The outer parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(p->contact_point, (Vec4{0.5f, 0, 0, 1}));
}

TEST_F(AttackWorld, DirectionClassesComeFromWhereTheAttackerStands) {
  struct Case {
    const char* what;
    bool owned, fixed;
    Vec4 owner_at;
    int16_t part_yaw;
    uint32_t direction;
    int32_t cls;
  } cases[] = {
      {"owner behind, direction 4", true, false, {0, 0, -10, 1}, 0, 4, 3},
      {"owner ahead, direction 2", true, false, {0, 0, 10, 1}, 0, 2, 0},
      {"owner to one side, direction 0", true, false, {10, 0, 0, 1}, 0, 0, 0},
      {"fixed: the part's heading, column 2", true, true, {0, 0, 10, 1}, 0, 4, 1},
      {"free part facing the same way", false, false, {}, 2048, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* npc = actor(3);
    GameObject* owner = actor(2);
    owner->position = c.owner_at;
    PartObject* p = part_on(owner);
    // Without an owner there is no position to judge from, and the part's yaw is used.
    if (!c.owned) p->owner = nullptr;
    p->fixed_direction = c.fixed ? 1 : 0;
    p->angles.y = c.part_yaw;
    p->attack.direction = c.direction;
    EXPECT_EQ(hit_quadrant_attack(npc, p), c.cls);
  }
}

TEST(HitPresets, VibrationPresetsPlayTheirRowOnPort0) {
  struct Case {
    uint32_t kind, strength;
    uint16_t small_frames;
    uint8_t from, to;
    uint16_t ramp_frames;
  } cases[] = {
      {2, 12, 36, 170, 130, 24},  // above 8 counts as 8
      {0, 1, 2, 150, 40, 20},
      {5, 8, 6, 120, 240, 12},
      {4, 3, 4, 200, 100, 42},
  };
  g_System = SystemObject{};
  for (const Case& c : cases) {
    // Clears the motor entries so that the preset lands in entry 0, where the checks look.
    std::memset(&g_Pad, 0, sizeof g_Pad);
    pad_vibrate_preset(c.kind, c.strength);
    const PadPort& port = g_Pad.ports[0];
    EXPECT_EQ(port.small_motor[0].frames_left, c.small_frames) << c.kind;
    EXPECT_EQ(port.large_motor[0].level, c.from * 256) << c.kind;
    EXPECT_EQ(port.large_motor[0].frames_left, c.ramp_frames) << c.kind;
    // Levels carry eight fraction bits, and the step is a whole-number division: (130 - 170) * 256
    // / 24 is cut to -426.
    EXPECT_EQ(port.large_motor[0].step, (c.to - c.from) * 256 / c.ramp_frames) << c.kind;
  }
  std::memset(&g_Pad, 0, sizeof g_Pad);
  // Neither strength 0 nor kind 6 may start a motor.
  pad_vibrate_preset(2, 0);
  pad_vibrate_preset(6, 3);
  EXPECT_EQ(g_Pad.ports[0].small_motor[0].in_use + g_Pad.ports[0].large_motor[0].in_use, 0);
}

TEST(HitPresets, DirectionVectorsTurnAboutTheVerticalAxis) {
  Vec4 out;
  // Angles run 4096 to the turn, so 1024 takes +z to +x.
  obj_offset_preset_rotated(5, 1024, &out);  // (0, 0, 1) a quarter turn
  EXPECT_NEAR(out.x, 1.0f, 1e-5f);
  EXPECT_NEAR(out.z, 0.0f, 1e-5f);
  obj_offset_preset_rotated(7, 2048, &out);  // (0.8909, -0.4454, 0.0891) half a turn
  EXPECT_NEAR(out.x, -0.8909f, 1e-5f);
  EXPECT_EQ(out.y, -0.4454f);
  EXPECT_NEAR(out.z, -0.0891f, 1e-5f);
  EXPECT_EQ(out.w, 0.0f);
  // The output still holds the previous vector, so the zeros must have been written by this call.
  obj_offset_preset_rotated(10, 0, &out);
  EXPECT_EQ(out, (Vec4{}));
}

// Kept outside the test because the registered reaction is a plain function and cannot capture a
// local.
int g_received = 0;
void receive_and_count(GameObject* o) { g_received += obj_hit_receive(o); }

TEST_F(AttackWorld, AnActorFrozenAfterAHitReceivesItOnce) {
  g_received = 0;
  const ObjCode react = obj_code_register(receive_and_count);
  PartObject* p = part_on(actor(2));
  p->attack = row(1, 10);
  p->attack.stun = 1;
  GameObject* npc = actor(3);
  npc->hit_reaction = react;
  strike(p, npc);
  hit_reactions_run();
  EXPECT_EQ(g_received, 1);
  EXPECT_EQ(npc->stun, 20);
  // Room characters frozen: they neither step nor update their volumes; the part goes on.
  g_System.freeze[0] = obj_freeze_bits(3).logic;
  for (int frame = 0; frame < 3; ++frame) {
    list({p});
    hit_volume_test_all();
    hit_reactions_run();
  }
  EXPECT_EQ(g_received, 1);
  EXPECT_EQ(npc->stun, 20);
  // The system object is global, so the freeze is lifted before other tests run.
  g_System.freeze[0] = 0;
}

}  // namespace
