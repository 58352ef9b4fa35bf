// The hero's blade kinds as the program's kind table steps them: their windows by the holder's
// motion keys and action code, the rows they strike with, the volumes each row lets strike.
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_motion.h"
#include "game/object/object_code.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "part_world.h"

namespace {

// Bits 31 and 26 open the strike windows, bits 30 and 25 the trail windows. Being separate bits,
// they can be combined in one frame. The left keys drive piece 0 of kind 0x01 and the second blade
// of the pair, kind 0x0f.
constexpr uint32_t kAttack = 0x80000000;
constexpr uint32_t kLeftAttack = 0x4000000;
constexpr uint32_t kTrail = 0x40000000;
constexpr uint32_t kLeftTrail = 0x2000000;

enum Holder : uint8_t { kHero, kTwin };

// Blades read their input from whoever holds them, so the tests work through the holder: blade()
// puts a fresh one in its hands, swing() sets the holder's keys and action code and steps the
// blade once, and striking() reads which volumes are on.
class Swords : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    // The blades call the player's weapon code through what the start-up installed.
    part_world_install(startup_world);
    twin = actor(1);
    // swing() writes its keys through motion_current, so both holders need a motion controller of
    // their own before a blade is stepped.
    for (GameObject* o : {static_cast<GameObject*>(player), twin}) {
      auto* c = emu::console_static<MotionController>(1);
      ASSERT_NE(c, nullptr);
      o->motion_links.motion_current = c;
    }
  }

  GameObject* holder(Holder h) { return h == kHero ? static_cast<GameObject*>(player) : twin; }
  // The holder's earlier blades taken away, as their free routine does.
  static void empty_hands(GameObject* owner) {
    // Volumes are detached while the blade is still a live object, then the blade is marked and
    // its slot cleared. The sweep that removes marked objects runs once, after the loop.
    for (auto& slot : owner->children) {
      if (GameObject* o = slot.get()) {
        hit_volume_detach_all(o);
        obj_destroy(o);
      }
      slot = nullptr;
    }
    obj_remove_marked_all();
  }
  // A blade of the kind in the holder's empty hands, through its first frame.
  PartObject* blade(Holder h, uint8_t kind, uint8_t key = 0, uint8_t variant = 0) {
    // Emptying the hands lets a test call this once per table row. It also means that a blade
    // returned earlier for the same holder is gone, so read what you need from it before asking
    // for the next one.
    empty_hands(holder(h));
    PartObject* p = part_create(holder(h), kind, variant, 1, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // The key is set between creation and the first frame, so that frame already knows which piece
    // the blade is.
    p->part_key = key;
    part_dispatch(p);
    return p;
  }
  // One frame of the blade with the holder's motion keys and action code.
  static void swing(PartObject* p, uint32_t keys, uint8_t action) {
    GameObject* owner = p->owner.get();
    // Keys and action stay on the holder until the next call replaces them. They belong to the
    // holder, not to the blade that is passed in.
    owner->motion_links.motion_current->prev_event = keys;
    static_cast<ActorObject*>(owner)->action_code = action;
    part_dispatch(p);
  }
  // Bit i: volume i strikes.
  static uint32_t striking(const GameObject* p) {
    // With volumes 0 and 2 on, for instance, the result is 0b101.
    uint32_t m = 0;
    for (uint32_t i = 0; i < p->hit_volume_count; ++i)
      m |= uint32_t(p->hit_volumes[i]->active) << i;
    return m;
  }

  GameObject* twin = nullptr;
};

TEST_F(Swords, FirstRowsOfTheTablesLoadWordForWord) {
  struct Case {
    const char* what;
    Holder holder;
    uint8_t kind;
    // The first word is the row's number, 0x4a for action 74. Blade 13 has separate tables for its
    // two holders, so the third word is 0xb4 for the hero and 0x5a for the twin, while kinds 0x30
    // and 0x33 must load the same words as blade 13 in the same hands.
    uint32_t words[8];
  } cases[] = {
      {"blade 0", kHero, 0x00, {0x4a, 5, 0x46, 0x000a0008, 0x00030201, 0x15000004, 0x00204000, 0}},
      {"its twin kind",
       kHero,
       0x81,
       {0x4a, 5, 0x46, 0x000a0008, 0x00030201, 0x15000004, 0x00204000, 0}},
      {"blade 4", kHero, 0x04, {0x4a, 5, 0x1f4, 0x000a0008, 0x00050403, 0x1b000404, 0x00204000, 0}},
      {"blade 13, hero",
       kHero,
       0x0d,
       {0x4a, 5, 0xb4, 0x000a0008, 0x00020201, 0x1b000d04, 0x00204000, 0}},
      {"blade 13, twin",
       kTwin,
       0x0d,
       {0x4a, 5, 0x5a, 0x000a0008, 0x00020303, 0x1b000d04, 0x00204000, 0}},
      {"kind 0x30, hero",
       kHero,
       0x30,
       {0x4a, 5, 0xb4, 0x000a0008, 0x00020201, 0x1b000d04, 0x00204000, 0}},
      {"kind 0x33, twin",
       kTwin,
       0x33,
       {0x4a, 5, 0x5a, 0x000a0008, 0x00020303, 0x1b000d04, 0x00204000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = blade(c.holder, c.kind);
    ASSERT_NE(p, nullptr);
    swing(p, kAttack, 74);
    ASSERT_EQ(p->attack_found, 1);
    uint32_t words[8];
    // Copying the raw bytes checks the layout of the record as well as its values, so moving a
    // field within the first 32 bytes makes this test fail.
    std::memcpy(words, &p->attack, sizeof(words));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(words[i], c.words[i]) << "word " << i;
  }
}

// The special rows strike for their share of the blade's plain row: a quarter more for row 75,
// between row 85's fifth and row 82's three tenths more.
TEST_F(Swords, SpecialRowsStrikeForTheirShareOfThePlainRowsDamage) {
  PartObject* p = blade(kHero, 0x04);
  ASSERT_NE(p, nullptr);
  swing(p, kAttack, 74);
  ASSERT_EQ(p->attack_found, 1);
  // The value is copied out now because the next blade() call for the hero destroys p.
  const int32_t plain = p->attack.damage;
  const struct {
    uint8_t row;
    int32_t numerator, denominator;
  } cases[] = {{85, 6, 5}, {75, 5, 4}, {82, 13, 10}};
  for (const auto& c : cases) {
    PartObject* q = blade(kHero, 0x04);
    ASSERT_NE(q, nullptr);
    swing(q, kAttack, c.row);
    ASSERT_EQ(q->attack_found, 1) << int(c.row);
    // Multiplying across avoids a division that could hide a rounding error. If the plain damage
    // were 500, row 75 would need 625, since 625 * 4 equals 500 * 5.
    EXPECT_EQ(q->attack.damage * c.denominator, plain * c.numerator) << int(c.row);
  }
}

TEST_F(Swords, KeysAndRowChooseTheVolumesThatStrike) {
  // Keys decide whether a blade strikes at all, the action's row decides with which volumes. On
  // kind 0x01, key 0 is the left piece and key 1 the right. In the pair, bit 31 belongs to volume
  // 0 and bit 26 to volume 1, so 0x84000000 with row 74 gives 0b0011.
  struct Case {
    const char* what;
    Holder holder;
    uint8_t kind, key;
    uint32_t keys;
    uint8_t action;
    uint32_t striking;  // bit per slot
  } cases[] = {
      {"left piece under its own key", kHero, 0x01, 0, kLeftAttack, 74, 0b001},
      {"left piece ignores bit 31", kHero, 0x01, 0, kAttack, 74, 0},
      {"right piece ignores the left key", kHero, 0x01, 1, kLeftAttack, 74, 0},
      {"right piece under bit 31", kHero, 0x01, 1, kAttack, 74, 0b001},
      {"a charged row adds the wide volume", kHero, 0x01, 0, kLeftAttack, 129, 0b011},
      {"a special adds the body volume", kHero, 0x01, 0, kLeftAttack, 12, 0b101},
      {"right piece: special 11 keeps the body off", kHero, 0x01, 1, kAttack, 11, 0b001},
      {"right piece: other specials strike with it", kHero, 0x01, 1, kAttack, 12, 0b101},
      {"pair with both keys: both blades", kHero, 0x0f, 0, 0x84000000, 74, 0b0011},
      {"pair with bit 26 alone: second blade only", kHero, 0x0f, 0, 0x04000000, 74, 0b0010},
      {"pair, twin's special: ring volume", kTwin, 0x0f, 0, kAttack, 10, 0b1001},
      {"pair, hero has no row 10", kHero, 0x0f, 0, kAttack, 10, 0},
      {"an action without a row", kHero, 0x00, 0, kAttack, 99, 0},
      {"row 0 is a row", kHero, 0x0d, 0, kAttack, 0, 0b101},
      {"blade 13's hero table has no twin rows", kHero, 0x0d, 0, kAttack, 117, 0},
      {"kind 0x33 as blade 13", kTwin, 0x33, 0, kAttack, 117, 0b001},
      {"kind 0x34 as blade 14", kHero, 0x34, 0, kAttack, 9, 0b01},
      {"kind 0x35 as the pair", kHero, 0x35, 0, 0x04000000, 83, 0b0010},
      {"blade 2 strikes with its one volume", kHero, 0x02, 0, kAttack, 36, 0b1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = blade(c.holder, c.kind, c.key);
    ASSERT_NE(p, nullptr);
    swing(p, c.keys, c.action);
    EXPECT_EQ(striking(p), c.striking);
    swing(p, c.keys, c.action);  // the window's later frames keep to it
    EXPECT_EQ(striking(p), c.striking);
    // The action code stays the same and only the keys go, which shows that the window is closed
    // by the keys even though the row would still be valid.
    swing(p, 0, c.action);
    EXPECT_EQ(striking(p), 0u);
  }
}

TEST_F(Swords, TheHoldersRecoilSwitchesTheVolumesOffInsideTheWindow) {
  for (Holder h : {kHero, kTwin}) {
    SCOPED_TRACE(int(h));
    PartObject* p = blade(h, 0x00);
    ASSERT_NE(p, nullptr);
    swing(p, kAttack, 74);
    EXPECT_EQ(striking(p), 0b01u);
    // A non-zero hit_stop_prev must silence the volumes while keys and action are unchanged. Once
    // it is back at 0 the same window strikes again, without a new key press.
    pl_block_of(holder(h))->hit_stop_prev = 2;
    swing(p, kAttack, 74);
    EXPECT_EQ(striking(p), 0u);
    pl_block_of(holder(h))->hit_stop_prev = 0;
    swing(p, kAttack, 74);
    EXPECT_EQ(striking(p), 0b01u);  // the row stays loaded
  }
}

TEST_F(Swords, AForcedStrikeReloadsTheRowOfEitherPiece) {
  for (uint8_t key : {0, 1}) {
    SCOPED_TRACE(int(key));
    PartObject* p = blade(kHero, 0x01, key);
    ASSERT_NE(p, nullptr);
    // Each piece is first given a normal strike under its own key, so row 74 is loaded and the
    // forced strike has something to replace.
    swing(p, key == 0 ? kLeftAttack : kAttack, 74);
    ASSERT_EQ(p->attack.id, 74u);
    // Setting state to 1 stands in for a key: the next step has no keys, yet loads row 12 and
    // turns on volumes 0 and 2. The blade clears state in that same step, so the request lasts one
    // frame and the following keyless step is silent.
    p->state = 1;  // the holder's code forces a strike, now of another row
    swing(p, 0, 12);
    EXPECT_EQ(p->attack.id, 12u);
    EXPECT_EQ(striking(p), 0b101u);
    EXPECT_EQ(p->state, 0);
    swing(p, 0, 12);
    EXPECT_EQ(striking(p), 0u);
  }
}

TEST_F(Swords, TrailWindowsByPieceAndThePairsTwoTrails) {
  struct Case {
    uint8_t kind, key;
    uint32_t keys;
    uint8_t trail_active;
    // Bit 0 of the mask is the trail under kTrail and bit 1 the one under kLeftTrail, so both keys
    // together give 3. The effect flag is 1 as soon as either of the pair's trails is drawn.
    int trails;  // the pair's drawn trails, -1 not checked
  } cases[] = {
      {0x01, 0, kLeftTrail, 1, -1}, {0x01, 0, kTrail, 0, -1},
      {0x01, 1, kTrail, 1, -1},     {0x01, 1, kLeftTrail, 0, -1},
      {0x00, 0, kTrail, 1, -1},     {0x0f, 0, kTrail, 1, 1},
      {0x0f, 0, kLeftTrail, 1, 2},  {0x0f, 0, kTrail | kLeftTrail, 1, 3},
      {0x0f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << int(c.kind) << " " << int(c.key) << " " << c.keys);
    PartObject* p = blade(kHero, c.kind, c.key);
    ASSERT_NE(p, nullptr);
    swing(p, c.keys, 74);
    EXPECT_EQ(p->effect_flag, c.trail_active);
    if (c.trails >= 0) EXPECT_EQ(p->trail_mask, c.trails);
  }
}

TEST_F(Swords, FirstFrameHitReactionTrailEdgeAndAnEndingHolder) {
  // A part stores its reaction as a registered code, not as a function pointer, so the expected
  // functions are registered here to get codes that can be compared.
  const ObjCode hitstop = obj_code_register(pl_weapon_hitstop);
  const ObjCode common = obj_code_register(part_hit_reaction);
  struct Case {
    const char* what;
    uint8_t kind, key, variant;
    uint8_t holder_class;
    ObjCode reaction;
    // This is the x of the second trail point. It depends on the kind, the piece and the variant.
    // Variant 2 is the third level, and variant 7 lies past the last one and has to fall back to
    // the first level's edge.
    float edge_end_x;
  } cases[] = {
      {"blade 0 in the hero's hand", 0x00, 0, 0, 0, hitstop, 8.6f},
      {"blade 2 keeps the common reaction", 0x02, 0, 2, 0, common, 11.1f},
      {"blade 0 in a room character's hand", 0x00, 0, 0, 3, common, 8.6f},
      {"right piece, third level", 0x01, 1, 2, 1, hitstop, -20.3f},
      {"a level past the third reads as the first", 0x03, 0, 7, 0, common, -3.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reaction depends on the holder as well as on the kind: blade 0 gets the hit-stop
    // reaction from the hero but the common one from a class 3 holder.
    GameObject* owner =
        c.holder_class == 0 ? static_cast<GameObject*>(player) : actor(c.holder_class);
    empty_hands(owner);
    PartObject* p = part_create(owner, c.kind, c.variant, 1, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    p->part_key = c.key;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    EXPECT_EQ(p->hit_reaction, c.reaction);
    ASSERT_NE(p->trail_points.get(), nullptr);
    EXPECT_FLOAT_EQ(p->trail_points.get()[1].x, c.edge_end_x);
    EXPECT_NE(p->frame_hook, 0u);
    EXPECT_NE(p->area_start_hook, 0u);
  }
  // A twin already ending takes pieces 1 and 13 away before their first frame; the others see
  // it from their first main frame.
  twin->routine = kRoutineEnd;
  for (uint8_t kind : {0x01, 0x0d, 0x00}) {
    SCOPED_TRACE(int(kind));
    PartObject* p = blade(kTwin, kind);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->routine, kind == 0x00 ? kRoutineMain : kRoutineEnd);
    if (kind == 0x00) {
      // The attack key and a valid row are given on purpose. The holder's end has to win over
      // them, so the blade ends without a volume coming on.
      swing(p, kAttack, 74);
      EXPECT_EQ(p->routine, kRoutineEnd);
      EXPECT_EQ(striking(p), 0u);
    }
  }
}

}  // namespace
