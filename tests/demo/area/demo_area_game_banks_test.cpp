// The whole-game effect banks of the made game data file (0, 2, 5 and 6): registered once a game,
// each with its texture from the resident VRAM area and the frame lists its effects take; and what
// the made area's armoured giant makes from them while it stands watching: the glow on its joint
// 16 (bank 2) and the sparks off its core (bank 5).
#include <gtest/gtest.h>

#include <vector>

#include "class/c_model.h"
#include "class/c_vram.h"
#include "demo_area_program.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"
#include "game/special/em17_fx.h"
#include "sdk/vu0_math.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;

constexpr uint32_t kSeed = 3;
constexpr float kNear = 20;
constexpr uint32_t kResidentVramArea = 0;
constexpr uint8_t kGlowBank = 2, kBodyBank = 5;
// The front glow's emitter (kind 1 of the giant's nine-kind set) sits on joint 16 at this point
// and emits family-3 sprites of its description's frame list 3.
constexpr uint32_t kFrontJoint = 16, kFrontList = 3;
constexpr Vec4 kFrontPoint{0, -18, 25, 1};
constexpr uint32_t kChildId = 0x30030000u | kGlowBank;
// The core's spark source and its sparks (kinds 23 and 24 of the forty-kind set) show frame list
// 3 or 4.

EnemyObject* giant() {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == kGiantKind) return enemy_of(n->object.get());
  return nullptr;
}

std::vector<EffectInstance*> effects(uint32_t id) {
  std::vector<EffectInstance*> out;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == id) out.push_back(e);
  return out;
}

Vec4 on_joint(const EnemyObject* g, uint32_t joint, const Vec4& point) {
  Vec4 out;
  Vu0ApplyMatrix(out, *model_world_matrix(g->model.get(), joint), point);
  return out;
}

class DemoAreaGameBanks : public DemoArea {};

// Each bank is found after New Game with the texture of its id in the resident VRAM area, and
// carries at least the frame lists the effects of the made area take from it (the giant's dust
// and debris take bank 0's lists 0-7 and 11, the emitters' children and the hero's part effects
// bank 2's up to 17, the blade's burst bank 5's list 9, the giant's limb glows bank 6's list 0).
TEST_F(DemoAreaGameBanks, TheGameDataRegistersEachBankWithItsTextureAndFrameLists) {
  new_game(kSeed);
  const struct {
    uint8_t bank;
    uint32_t lists;
  } cases[] = {{0, 12}, {2, 18}, {5, 10}, {6, 1}};
  for (const auto& c : cases) {
    const EffectDataRecord* r = effect_data_find(effect_key(c.bank, 0));
    ASSERT_NE(r, nullptr) << "bank " << int(c.bank) << " not registered";
    const TextureRecord* t = vram_find_texture(kResidentVramArea, 0x0bu + 0x100u * c.bank);
    EXPECT_NE(t, nullptr) << "bank " << int(c.bank) << ": no texture in the resident area";
    EXPECT_EQ(r->texture.get(), t) << "bank " << int(c.bank);
    // The head: a zero word, the image table's word offset, a word offset per frame list; the
    // first list begins right after the head, and every list lies inside the blob.
    const auto* words = reinterpret_cast<const uint32_t*>(r->data.get());
    ASSERT_GE(r->words, 3u);
    EXPECT_GE(words[2] - 2, c.lists) << "bank " << int(c.bank);
    for (uint32_t n = 0; n < c.lists && n + 2 < words[2] && n + 2 < r->words; ++n)
      EXPECT_LT(words[2 + n], r->words) << "bank " << int(c.bank) << " list " << n;
  }
}

// Up on the platform before the watching giant: its front glow's emitter and its core's spark
// source live from its set-up, the emitter on its joint, and their sprites and sparks show their
// banks' lists with their textures.
TEST_F(DemoAreaGameBanks, TheGiantsFrontGlowAndCoreSparksAreMadeFromTheirBanks) {
  new_game(kSeed);
  walk_to(kRampX0 + 100, kPlatformZ1 - 100, 600, kNear);
  ASSERT_NEAR(position().y, kPlatformY, 2) << "the player never came up the ramp";
  // Before it, a little beyond its wake distance: it keeps watching.
  walk_to(kGiantStartX, kGiantStartZ + kGiantWakeDistance + 120, 600, kNear);
  EnemyObject* g = giant();
  ASSERT_NE(g, nullptr);
  frames(30);

  // Their banks' textures: the HUD's glow sheet and the shadow texture, in the resident area.
  const TextureRecord* glow = vram_find_texture(kResidentVramArea, 0x0bu + 0x100u * kGlowBank);
  const TextureRecord* body = vram_find_texture(kResidentVramArea, 0x0bu + 0x100u * kBodyBank);
  ASSERT_TRUE(glow && body);
  const std::vector<EffectInstance*> front = effects(em17fx_id(kGlowBank, 1));
  ASSERT_EQ(front.size(), 1u) << "no front glow";
  EXPECT_EQ(front[0]->owner.get(), g);
  const Vec4 at = on_joint(g, kFrontJoint, kFrontPoint);
  EXPECT_NEAR(front[0]->position.x, at.x, 1);
  EXPECT_NEAR(front[0]->position.y, at.y, 1);
  EXPECT_NEAR(front[0]->position.z, at.z, 1);
  const std::vector<EffectInstance*> sprites = effects(kChildId);
  ASSERT_FALSE(sprites.empty()) << "the front glow emits nothing";
  for (EffectInstance* s : sprites) {
    EXPECT_TRUE(s->flags & kEffectVisible);
    EXPECT_EQ(s->frame.get(), effect_frame_list_find(s, kFrontList, 0));
    EXPECT_EQ(s->texture.get(), glow);
  }
  ASSERT_EQ(effects(em17fx_id(kBodyBank, 23)).size(), 1u) << "no core spark source";
  const std::vector<EffectInstance*> sparks = effects(em17fx_id(kBodyBank, 24));
  ASSERT_FALSE(sparks.empty()) << "the core gives off no sparks";
  for (EffectInstance* s : sparks) {
    EXPECT_TRUE(s->frame.get() == effect_frame_list_find(s, 3, 0) ||
                s->frame.get() == effect_frame_list_find(s, 4, 0));
    EXPECT_EQ(s->texture.get(), body);
  }
}

}  // namespace
