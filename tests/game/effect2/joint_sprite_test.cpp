// The joint sprite of stage objects: its colours by the owner's fourth sub-state byte, its
// flicker band and fade, its visibility, and the bucket its owner's model gives it.
#include "game/effect2/effect_joint_sprite.h"

#include <new>

#include "fx2_fixture.h"

namespace fx2test {
namespace {

constexpr uint8_t kLitKind = 0x1e, kMarkerKind = 0xf0;

class JointSprite : public EffectFamily2 {
 protected:
  // A stage object of the kind whose root joint stands at (0, 0, 500), with one model part whose
  // centre lies `part_z` along the view.
  GameObject* owner(uint8_t kind, uint8_t fourth, float part_z = 500.0f) {
    GameObject* o = character(5, {{0, 0, 500}});
    o->kind = kind;
    o->step = fourth;
    Model* m = o->model.get();
    const uint32_t rec = place.put(std::vector<uint8_t>(sizeof(ModelPartRecord)));
    auto* r = new (emu::to_ptr<uint8_t>(rec)) ModelPartRecord();
    r->centre[2] = part_z - 500.0f;
    r->joint = 0;
    const uint32_t part = place.put(std::vector<uint8_t>(sizeof(ModelPart)));
    new (emu::to_ptr<uint8_t>(part)) ModelPart();
    emu::to_ptr<ModelPart>(part)->record = rec;
    m->part_count = 1;
    m->parts = part;
    m->skinning = m->world;
    return o;
  }
  // The sprite as its maker makes it.
  static EffectInstance* sprite(GameObject* o) {
    EffectInstance* e = effect_create(0x00ff0002, 0x100000);
    EXPECT_NE(e, nullptr);
    e->owner = o;
    e->update = effect_routine_id(ascr_e00_bone_sprite_update);
    e->draw = effect_routine_id(ascr_e00_bone_sprite_draw);
    return e;
  }
};

TEST_F(JointSprite, TheLitObjectsColourFollowsItsFourthSubStateByte) {
  struct Case {
    uint8_t kind, first, then;
    uint32_t first_colour, changed_colour;
  };
  // The first colour goes in as a whole word after the alpha: alpha 0, then up 2 below the band.
  const Case cases[] = {{kLitKind, 0, 1, 0x024c7c7c, 0x7e5c8c30},
                        {kLitKind, 1, 0, 0x025c8c30, 0x404c7c7c},
                        {kMarkerKind, 128, 0, 0x025c8c30, 0x015c8c30}};
  for (const Case& c : cases) {
    GameObject* o = owner(c.kind, c.first);
    EffectInstance* e = sprite(o);
    update();
    EXPECT_EQ(e->colour, c.first_colour) << int(c.kind);
    EXPECT_EQ(e->scale, 256);
    EXPECT_EQ(e->depth_bias, -30);
    o->step = c.then;
    update();
    EXPECT_EQ(e->colour, c.changed_colour) << int(c.kind);
    effect_kill(e);
  }
}

TEST_F(JointSprite, AMarkersSpriteKeepsToTheBandAndHalvesOnceTheByteLeaves128) {
  GameObject* o = owner(kMarkerKind, 128);
  EffectInstance* e = sprite(o);
  update(32);  // up by 2 from 0 into the band
  for (int i = 0; i < 40; ++i) {
    update();
    ASSERT_GE(alpha_of(e), 64);
    ASSERT_LE(alpha_of(e), 80);
  }
  o->step = 127;
  for (int i = 0; i < 4; ++i) {
    const uint8_t was = alpha_of(e);
    update();
    EXPECT_EQ(alpha_of(e), was / 2);
  }
  EXPECT_TRUE(alive(e));
}

TEST_F(JointSprite, AHiddenOwnerKeepsTheSpriteAliveButUndrawnAndLeavingPlayEndsIt) {
  GameObject* o = owner(kLitKind, 1);
  EffectInstance* e = sprite(o);
  update();
  EXPECT_TRUE(e->drawn);
  o->model->flags |= kModelFlagHidden;
  update(3);
  EXPECT_TRUE(alive(e));
  EXPECT_FALSE(e->drawn);
  draw();
  EXPECT_TRUE(drawtest::records().empty());
  o->model->flags &= ~kModelFlagHidden;
  o->flags &= uint16_t(~kObjVisible);
  update();
  EXPECT_FALSE(e->drawn);
  o->flags |= kObjTakenAway;
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(JointSprite, ItIsSortedInTheBucketAfterItsOwnersModelPart) {
  struct Case {
    float part_z;
    uint32_t bucket;
  };
  // Far parts (depth 0xffc0 and over) sort into the last bucket.
  const Case cases[] = {{1000.0f, drawtest::bucket_at(1000.0f) + 1}, {9.0f, 1023}};
  ASSERT_GE(drawtest::depth_at(9.0f), 0xffc0);
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    const size_t before = drawtest::records().size();
    EffectInstance* e = sprite(owner(kLitKind, 1, c.part_z));
    update();
    draw();
    const std::vector<drawtest::Record> r = drawtest::records();
    ASSERT_EQ(r.size(), before + 1) << c.part_z;
    const drawtest::Record& made = r.back();
    EXPECT_EQ(made.bucket, c.bucket) << c.part_z;
    // A turned sprite at its own depth.
    EXPECT_EQ(made.code() & 0xff, 0x54u);
    EXPECT_EQ(drawtest::rd32(made.at, 48), uint32_t(drawtest::depth_at(500.0f)));
    effect_kill(e);
  }
}

}  // namespace
}  // namespace fx2test
