// Family 25: the fire struck effect and its burst, the flash rings, the fountain, the rings of
// fire and the sweep trails.
#include "game/effect2/fx25.h"

#include <cmath>

#include "box_recorder.h"
#include "diag/dbg_output.h"
#include "fx2_fixture.h"
#include "game/effect/fx09_tables.h"
#include "game/effect2/effect2_world.h"
#include "game/part/part.h"
#include "game/player/character_records.h"

namespace fx2test {
namespace {

// Checks which pieces the fire struck effect makes for each strength and variant, then runs the
// pieces one by one to check fading, turning, output, floor handling and lifetime. Requests for a
// column go to a spy that records the object and makes nothing, so they can be counted without a
// column entering the scene. Most tests create an effect by id, set its owner and parameters
// before the first update, and then read its state frame by frame.
constexpr uint8_t kFamily = 25;

class Fx25 : public WeaponSlotFamily {
 protected:
  void SetUp() override {
    WeaponSlotFamily::SetUp();
    // The columns the effect asks for, through a spy on what the start-up installed.
    Effect2World w = effect2_world();
    // Confirms that start-up installed the real column routine before the spy takes its place;
    // unlike a forwarding spy, this one does not call it.
    ASSERT_EQ(w.column_for, &wp18_spawn);
    w.column_for = [](GameObject* object) -> GameObject* {
      columns.push_back(object);
      return nullptr;
    };
    effect2_world_install(w);
    // The list is static, because a lambda without captures has to reach it, so it outlives a test
    // and must be emptied here.
    columns.clear();
  }
  void TearDown() override {
    // The sweep test raises a bit in this word and lowers it near its end. A failed assertion
    // would leave it raised, so it is cleared here as well.
    pl_block_of(obj_player())->action_flags[0] = 0;
    WeaponSlotFamily::TearDown();
  }
  // The player's current weapon part, which the flash rings ask for.
  void arm_player() {
    GameObject* p = obj_player();
    part_of(p, pl_block_of(p)->weapon_kind, 0, Vec4{0, 0, 0, 1});
  }
  static inline std::vector<GameObject*> columns;
  // These flares belong to family 9, so they are told apart by what the table row gives them: the
  // low four bits of its kind, and its colour.
  static std::vector<EffectInstance*> joint_flares(uint8_t row) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (family_of(e) == 9 && kind_of(e) == (fx09::JointEffectRows[row].kind & 15) &&
          e->colour == fx09::JointEffectRows[row].colour)
        out.push_back(e);
    return out;
  }
};

TEST_F(Fx25, ANullTargetAnswersOneAndRequestsNothing) {
  EXPECT_EQ(fx25_spawn_struck(nullptr, 1, 2), 1);
  EXPECT_TRUE(live().empty());
  EXPECT_TRUE(sounds().empty());
  EXPECT_TRUE(columns.empty());
}

TEST_F(Fx25, TheStruckEffectMakesTheBurstOfItsStrength) {
  struct Case {
    uint8_t heavy, variant;
    uint8_t flare_row;
    size_t spirals, fountains, puffs, rings, sprays, columns;
  };
  // A heavy hit uses flare row 3 and a light one row 2. The three spirals and the column need both
  // heavy and variant 2; a light hit in variant 2 gets neither.
  const Case cases[] = {
      {1, 2, 3, 3, 1, 10, 5, 1, 1}, {1, 1, 3, 0, 1, 10, 5, 1, 0}, {1, 0, 3, 0, 1, 10, 5, 1, 0},
      {0, 1, 2, 0, 0, 0, 0, 0, 0},  {0, 2, 2, 0, 0, 0, 0, 0, 0},
  };
  GameObject* target = character(2, {{300, 40, 300}, {300, 90, 300}});
  target->position = Vec4{300, 0, 300, 1};
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    sounds().clear();
    columns.clear();
    const std::string at = std::to_string(c.heavy) + "/" + std::to_string(c.variant);
    EXPECT_EQ(fx25_spawn_struck(target, c.heavy, c.variant), 0);
    EXPECT_EQ(joint_flares(c.flare_row).size(), 1u) << at;
    // The other strength's row must be absent, so a hit that made both flares would fail here.
    EXPECT_EQ(joint_flares(c.flare_row == 2 ? 3 : 2).size(), 0u) << at;
    EXPECT_EQ(sound_ids(), c.heavy ? std::vector<uint32_t>{0x1b001104} : std::vector<uint32_t>{})
        << at;
    EXPECT_EQ(of(kFamily, 0).size(), c.spirals) << at;
    EXPECT_EQ(of(kFamily, 2).size(), c.fountains) << at;
    EXPECT_EQ(of(kFamily, 4).size(), c.puffs) << at;
    EXPECT_EQ(of(kFamily, 5).size(), c.rings) << at;
    EXPECT_EQ(of(kFamily, 9).size(), c.sprays) << at;
    ASSERT_EQ(columns.size(), c.columns) << at;
    if (c.columns) {
      // The column is asked for on the player's behalf, not the target's.
      EXPECT_EQ(columns[0], obj_player());
    }
    for (EffectInstance* f : of(kFamily, 2)) {
      EXPECT_EQ(f->parameters[2], c.variant) << at;
      EXPECT_EQ(f->id & 0xff, 7u);
      EXPECT_EQ(f->category, 0x240400u);
    }
    // Puffs and rings hear of the strength only in variant 2.
    for (uint8_t kind : {4, 5})
      for (EffectInstance* p : of(kFamily, kind))
        EXPECT_EQ(p->parameters[2], c.variant == 2 ? 2 : 0) << at << " kind " << int(kind);
    const std::vector<EffectInstance*> flashes = of(kFamily, 8);
    // Both strengths make two flashes. They are counted before any update, because no weapon part
    // is set up here and a flash ends on its first update without one.
    ASSERT_EQ(flashes.size(), 2u) << at;
    for (EffectInstance* f : flashes) {
      EXPECT_EQ(f->id, 0x08190002u);
      EXPECT_EQ(f->category, 0x240400u);
      EXPECT_FLOAT_EQ(f->position.y, 40.0f) << "at the target's joint 0";
    }
  }
}

TEST_F(Fx25, AFlashRingFadesByFivesToTwoThenByOnesAndGrows) {
  arm_player();
  EffectInstance* ring = effect_create(0x08190002, 0x240400);
  ASSERT_NE(ring, nullptr);
  // The first update sets the ring up, buffer included, so the values below can't be read before
  // it. The colour's top byte is the alpha: 0x48 is 72.
  update();
  ASSERT_TRUE(alive(ring));
  EXPECT_EQ(ring->colour, 0x483f5f7fu);
  EXPECT_EQ(ring->flags, kEffectVisible);
  const auto* r = emu::to_ptr<RingBuffer>(ring->buffer);
  EXPECT_EQ(r->segment_exponent, 5);
  EXPECT_FLOAT_EQ(r->inner_radius, 2.0f);
  EXPECT_FLOAT_EQ(r->width, 20.0f);
  // Row 0 of the swing table turns it by at most 256 either way, as an angle of 4096 a turn.
  EXPECT_TRUE(ring->angle_x <= 256 || ring->angle_x >= 4096 - 256) << ring->angle_x;
  std::vector<int> seen = {alpha_of(ring)};
  // The alpha is read after each update, the one that ends the ring included, so the closing 0 is
  // in the list. The limit of 40 keeps a ring that does not fade from looping forever.
  while (alive(ring) && seen.size() < 40) {
    update();
    seen.push_back(alpha_of(ring));
  }
  std::vector<int> want;
  // Runs 72, 67 and so on down to 7, which is fourteen values; 7 - 5 gives the 2 from which the
  // steps of one begin.
  for (int a = 72; a >= 7; a -= 5) want.push_back(a);
  for (int a : {2, 1, 0}) want.push_back(a);
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(alive(ring)) << "it ends at 0";
}

TEST_F(Fx25, AFlashRingWithoutTheWeaponPartEndsAtOnce) {
  EffectInstance* ring = effect_create(0x08190002, 0x240400);
  ASSERT_NE(ring, nullptr);
  update();
  EXPECT_FALSE(alive(ring));
}

// Families 23 and 25 throw their flash rings by one swing-direction table; a swing index past
// it turns a ring by the first row and is reported once.
TEST_F(Fx25, BothFamiliesFlashRingsTurnByTheWeaponPartsSwingRow) {
  struct Case {
    uint8_t index;
    int16_t x, y;
  };
  // Angles count 4096 to a turn, so 0x400 is a quarter turn and 0x600 is 135 degrees. Index 200 is
  // expected to fall back to the first row's zeros.
  const Case cases[] = {{3, 0x400, 0x600}, {6, 0, 0x200}, {8, 0x200, 0}, {10, 0, 0}, {200, 0, 0}};
  // Static, so that the spy lambda can read it without a capture.
  static uint8_t swing = 0;
  Effect2World spy = effect2_world();
  spy.swing_index = [](const GameObject*) { return swing; };
  effect2_world_install(spy);
  arm_player();
  // A report made earlier in the run would use up the single one expected here, so the record of
  // what was reported is wiped first.
  DbgReportOnceForgetAll();
  test::BoxRecorder boxes;
  // The angle off the row, as a signed turn of at most half a circle.
  auto off = [](int32_t angle, int16_t row) {
    // The mask wraps the difference into 0 to 4095, and the upper half is then read as negative.
    // An angle of 4000 against row 0 gives 4000 - 4096 = -96, which is within the swing of 256.
    const int32_t d = (angle - row) & 4095;
    return d >= 2048 ? d - 4096 : d;
  };
  for (const Case& c : cases) {
    swing = c.index;
    // Kind 7 of family 23 (0x17) and kind 8 of family 25 (0x19).
    for (uint32_t id : {0x07170002u, 0x08190002u}) {
      EffectInstance* ring = effect_create(id, 0x240400);
      ASSERT_NE(ring, nullptr);
      update();
      ASSERT_TRUE(alive(ring)) << int(c.index);
      EXPECT_LE(std::abs(off(ring->angle_x, c.x)), 256)
          << int(c.index) << " family " << (id >> 16 & 0xff);
      EXPECT_LE(std::abs(off(ring->angle_y, c.y)), 256)
          << int(c.index) << " family " << (id >> 16 & 0xff);
      effect_kill_mask(~0u);
      update();
    }
  }
  size_t reports = 0;
  // Finding the prefix at position 0 means the text starts with it. The index past the table comes
  // up once for each family, yet one report is expected.
  for (const test::Box& b : boxes.boxes()) reports += b.text.rfind("Error effect2:", 0) == 0;
  EXPECT_EQ(reports, 1u) << "the index past the table";
}

TEST_F(Fx25, TheFountainRisesStraightUpOnlyInVariantZeroAndRunsThirtyFrames) {
  const uint32_t sounds_by_variant[3] = {0x28001104, 0x29001104, 0x2a001104};
  for (uint8_t v = 0; v < 3; ++v) {
    effect_kill_mask(~0u);
    update();
    sounds().clear();
    EffectInstance* f = effect_create(0x02190007, 0x240400);
    ASSERT_NE(f, nullptr);
    f->owner = obj_player();
    // The variant must be in place before the first update, since it chooses both the sound and
    // whether the fire spreads.
    f->parameters[2] = v;
    f->position = Vec4{500, 0, 500, 1};
    size_t made = 0, sideways = 0;
    int frames = 0;
    while (alive(f) && frames < 40) {
      // The growth in live pieces is taken as the number made, which is right as long as no piece
      // ends within the thirty frames.
      const size_t before = of(kFamily, 3).size();
      update();
      ++frames;
      std::vector<EffectInstance*> fire = of(kFamily, 3);
      for (EffectInstance* p : fire)
        if (p->velocity.x != 0 || p->velocity.z != 0) ++sideways;
      made += fire.size() - before;
    }
    EXPECT_EQ(frames, 30) << int(v);
    // Counters 0 to 22 are 23 frames of three pieces, and the 7 frames left give one each: 69 + 7
    // = 76 over 30 frames.
    EXPECT_EQ(made, 23u * 3 + 7) << int(v) << ": three a frame up to counter 22, then one";
    EXPECT_EQ(sound_ids(), std::vector<uint32_t>{sounds_by_variant[v]}) << int(v);
    if (v == 0)
      EXPECT_EQ(sideways, 0u);
    else
      EXPECT_GT(sideways, 0u) << int(v);
  }
}

TEST_F(Fx25, ARingOfFireSitsTwentyAboveTheFloorAndEndsWithoutOne) {
  floor_at(35.0f);
  struct Case {
    float x;
    bool floor;
  };
  // Both rings start at height 300. The one over the floor drops to 35 + 20 = 55, and the one at
  // 9000 has no floor under it and ends in its first update.
  for (const Case& c : {Case{500, true}, Case{9000, false}}) {
    EffectInstance* r = effect_create(0x05190002, 0x240400);
    ASSERT_NE(r, nullptr);
    r->owner = obj_player();
    r->position = Vec4{c.x, 300, c.x, 1};
    update();
    ASSERT_EQ(alive(r), c.floor) << c.x;
    if (c.floor) {
      EXPECT_FLOAT_EQ(r->position.y, 55.0f);
    }
  }
}

TEST_F(Fx25, TheSweepTrailsFollowTheBladeWhileTheActionBitHoldsAndSixteenFramesAfter) {
  std::vector<Vec4> joints = {{100, 50, 100}};
  slot3 = character(4, joints);
  uint32_t& flags = pl_block_of(obj_player())->action_flags[0];
  for (int32_t row = 0; row < 3; ++row) {
    effect_kill_mask(~0u);
    update();
    // Raised before the spawn, because the trails live on only while this bit holds.
    flags |= 0x100000;
    EXPECT_EQ(fx25_spawn_player_set(row), 0);
    std::vector<EffectInstance*> trails = of(kFamily, 6);
    ASSERT_EQ(trails.size(), size_t(3 + row)) << row;
    for (size_t i = 0; i < trails.size(); ++i) {
      EXPECT_EQ(trails[i]->owner2.get(), slot3);
      EXPECT_EQ(trails[i]->owner.get(), obj_player());
      EXPECT_EQ(trails[i]->parameters[3], i);
      EXPECT_EQ(trails[i]->flags, kEffectVisible | kEffectFrameStep | kEffectHoldFirst);
    }
    update(5);
    const auto* pool = emu::to_ptr<ParticlePool>(trails.back()->buffer);
    ASSERT_NE(pool, nullptr);
    EXPECT_NE(pool->active_head, kParticleNone) << "particles while the blade sweeps";
    // The last trail lies along the blade at its share of the row's length.
    const float lengths[3] = {60, 80, 120};
    // The last trail's share is its index over the trail count, measured from the joint at z =
    // 100. Row 0 gives 60 * 2 / 3 = 40, so z = 140; row 1 gives 160 and row 2 gives 196.
    EXPECT_NEAR(trails.back()->position.z, 100 + lengths[row] * float(2 + row) / float(3 + row),
                1e-3f);
    flags &= ~0x100000u;
    // Counted from the moment the bit drops; the five updates before that do not shorten it.
    EXPECT_EQ(updates_until_gone(trails[0], 30), 16) << row;
  }
}

}  // namespace
}  // namespace fx2test
