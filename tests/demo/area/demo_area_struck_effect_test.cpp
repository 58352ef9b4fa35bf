// The hero's first blade's gauge special on the made area's soldier: the weapon's file brings the
// player's effect look (bank 7) with its texture, the lunge's hit makes the struck burst and the
// blade's burst, their effects hold the look's texture (but the struck burst's two rings and the
// blade burst's two flashes, which take whole-game bank 5 and its texture), and the picture taken
// after the hit shows the spark's gold about the soldier where the picture before it showed none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "class/c_vram.h"
#include "demo_area_fx.h"
#include "demo_area_program.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace {

using namespace demo_area_test;
using demo_test::at;
using demo_test::Rgb;
namespace dik = input::dik;

// New Game on this seed draws the first blade (weapon kind 13), whose special opens with the
// lunge (hit id 0: the struck burst of family 16, kind 0).
constexpr uint32_t kSeed = 5;
constexpr uint8_t kFirstBlade = 13;
constexpr uint8_t kFamily = 16, kSpark = 4, kStruckSprite = 8, kRing = 3;
// The bank of the rings and the flashes, whose ids name it whatever the burst's own bank.
constexpr uint8_t kFixedBank = 5;
constexpr float kCloseEnough = 150, kWalkUntil = 250;
// Where the player waits for the soldier: on the floor right of the ramp, in front of the
// platform's face.
constexpr float kMeetX = demo_area::kRampX1 + 400, kMeetZ = demo_area::kPlatformZ1 + 500;
constexpr int kPicturesAfter = 6;
// The texture id the bank-7 look's set is registered under, and its VRAM area (the kinds').
constexpr uint32_t kLookTexture = 0x0b + 0x100u * demo_area::kFxBank;
constexpr uint32_t kKindsVramArea = 9;

// The spark's gold added to what lies under it: bright red and green far above the blue, which
// nothing else the area shows comes near (the floor's stone and the hero's skin reach 110 of
// r + g - 2b, the soldier's rust and the bricks lack the green).
bool gold(const Rgb& c) { return c.r >= 200 && c.g >= 150 && c.r + c.g - 2 * c.b >= 150; }

EnemyObject* soldier() {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == 0) return enemy_of(n->object.get());
  return nullptr;
}

std::vector<EffectInstance*> family_16() {
  std::vector<EffectInstance*> out;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (uint8_t(e->id >> 16) == kFamily) out.push_back(e);
  return out;
}

class DemoAreaStruckEffect : public DemoArea {
 protected:
  // The gold pixels of the picture within `reach` (screen units) of the soldier's middle.
  int gold_near_soldier(const gpu::Picture& shot, const EnemyObject* s, float reach) const {
    Vec4 p;
    Vu0ApplyMatrix(p, view_object()->matrices.world_to_pixel,
                   Vec4{s->position.x, s->position.y + 80.0f, s->position.z, 1.0f});
    const double sx = shot.width / demo_test::kScreenW, sy = shot.height / demo_test::kScreenH;
    const double cx = p.x / p.w * sx, cy = 2.0 * p.y / p.w * sy;
    int n = 0;
    for (int y = int(cy - reach * sy); y <= int(cy + reach * sy); ++y)
      for (int x = int(cx - reach * sx); x <= int(cx + reach * sx); ++x)
        if (x >= 0 && y >= 0 && x < int(shot.width) && y < int(shot.height))
          n += gold(at(shot, uint32_t(x), uint32_t(y)));
    return n;
  }
  // Walks by the arrow keys (right +x, up -z) to a meeting point on the open floor beside the
  // ramp, where no ramp side stands between the player and a soldier coming down it to him,
  // then locks on and lets it come within kCloseEnough.
  void come_close(const EnemyObject* s) {
    bool keys[4] = {};
    constexpr uint8_t kArrows[4] = {dik::kRight, dik::kLeft, dik::kUp, dik::kDown};
    auto hold = [&](int k, bool want) {
      if (keys[k] != want) key(keys[k] = want, kArrows[k]);
    };
    float d = 1e9f;
    for (int i = 0; i < 2000 && d > kCloseEnough; ++i) {
      const Vec4 p = position();
      const bool walk = d > kWalkUntil;
      hold(0, walk && p.x < kMeetX - 30);
      hold(1, walk && p.x > kMeetX + 30);
      hold(2, walk && p.z > kMeetZ + 30);
      hold(3, walk && p.z < kMeetZ - 30);
      if (d <= kWalkUntil) key(true, dik::kLControl);
      frame();
      d = std::hypot(s->position.x - position().x, s->position.z - position().z);
    }
    for (int k = 0; k < 4; ++k) hold(k, false);
    ASSERT_LE(d, kCloseEnough) << "the soldier never came";
  }
  // VDR3_KEEP_SHOT=prefix keeps the pictures for a look.
  void keep(const std::string& name) {
    if (const char* keep = std::getenv("VDR3_KEEP_SHOT"))
      std::filesystem::copy_file(folder_ / "shot.png", std::string(keep) + name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(DemoAreaStruckEffect, TheFirstBladesLungeOnTheSoldierDrawsTheStruckBurstFromTheLook) {
  draw_frames();
  new_game(kSeed);
  ASSERT_EQ(pl_block_of(&player())->weapon_kind, kFirstBlade) << "the seed drew another weapon";
  // The weapon's file registered the look, and its texture is the set it carried in the kinds'
  // VRAM area.
  const EffectDataRecord* look =
      effect_data_find(effect_key(demo_area::kFxBank, demo_area::kFxEntry));
  ASSERT_NE(look, nullptr) << "no bank-7 look";
  ASSERT_NE(look->texture.get(), nullptr) << "the look's texture was not found as it registered";
  EXPECT_EQ(look->texture.get(), vram_find_texture(kKindsVramArea, kLookTexture));

  EnemyObject* s = soldier();
  ASSERT_NE(s, nullptr);
  come_close(s);
  if (HasFatalFailure()) return;
  const int before = gold_near_soldier(shown(), s, 60);
  keep("before.png");
  EXPECT_TRUE(family_16().empty());

  press_in_next_frame(dik::kL);
  int i = 0;
  auto struck = [] {
    for (EffectInstance* e : family_16())
      if (uint8_t(e->id >> 24) == kStruckSprite && uint8_t(e->id) == demo_area::kFxBank)
        return true;
    return false;
  };
  for (; i < 60 && !struck(); ++i) frame();
  ASSERT_LT(i, 60) << "the lunge never struck the soldier";
  // The struck burst's eight sprites and its nine sparks, the blade's burst's twenty, all of the
  // look's bank and holding its texture; the two rings and the blade's bursts' two flashes each
  // of bank 5 with that bank's texture.
  const EffectDataRecord* fixed = effect_data_find(effect_key(kFixedBank, 0));
  ASSERT_NE(fixed, nullptr) << "no bank-5 data";
  const std::vector<EffectInstance*> made = family_16();
  int sprites = 0, sparks = 0, rings = 0, flashes = 0;
  for (EffectInstance* e : made) {
    const uint8_t kind = uint8_t(e->id >> 24);
    if (uint8_t(e->id) == kFixedBank) {
      rings += kind == kRing;
      flashes += kind == kStruckSprite;
      EXPECT_EQ(e->texture.get(), fixed->texture.get()) << std::hex << e->id;
      continue;
    }
    sprites += kind == kStruckSprite;
    sparks += kind == kSpark;
    EXPECT_EQ(uint8_t(e->id), demo_area::kFxBank) << std::hex << e->id;
    EXPECT_EQ(e->texture.get(), look->texture.get()) << std::hex << e->id;
  }
  EXPECT_EQ(sprites, 8);
  EXPECT_GE(sparks, 29);
  EXPECT_EQ(rings, 2);
  EXPECT_GE(flashes, 2);
  // The sparks are thin and fly fast: the gold of the next few pictures together.
  int after = 0;
  for (int k = 0; k < kPicturesAfter; ++k) {
    after += gold_near_soldier(shown(), s, 60);
    keep("after" + std::to_string(k) + ".png");
  }
  EXPECT_EQ(before, 0) << "gold about the soldier before the hit";
  EXPECT_GE(after, 40) << "the struck burst's sparks show no gold, " << made.size()
                       << " effects of family 16";
  key(false, dik::kLControl);
}

}  // namespace
