// The armoured giant of the made area after New Game: it stands drawn at its start point on the
// platform, keeps still until the player comes within its wake distance, then turns to a player
// beside it and strikes one standing before it; its file's area effect bank is registered with
// its look; woken, its steps are heard from the sound bank its file brings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "box_recorder.h"
#include "class/c_model.h"
#include "class/c_vram.h"
#include "demo_area_em17.h"
#include "demo_area_program.h"
#include "demo_mix.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_manager.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;
using demo_test::power_at;
using demo_test::Rgb;

constexpr float kNear = 20;
// The game's random generator from New Game on: the giant's choices follow from it.
constexpr uint32_t kSeed = 3;
// The appearance's state: the giant watches, busy, until the player is within its window.
constexpr uint8_t kAppearState = 4;
constexpr uint8_t kAttackState = 2;
// Its plates and greaves: the blue-grey armour texture, lit or not (the stone about it is warm,
// the bricks red).
bool armour(const Rgb& c) { return c.b > c.r + 10 && c.b >= c.g && c.r > 30; }

EnemyObject* giant() {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == kGiantKind) return enemy_of(n->object.get());
  return nullptr;
}

float apart(const Vec4& a, const Vec4& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The absolute difference of two 12-bit angles, 0-2048.
int32_t angle_apart(int32_t a, int32_t b) {
  const int32_t d = (a - b) & 0xfff;
  return d > 2048 ? 4096 - d : d;
}

class DemoAreaGiant : public DemoArea {
 protected:
  // Up the ramp on to the platform, well out of the giant's reach.
  void onto_platform() {
    walk_to(kRampX0 + 100, kPlatformZ1 - 100, 600, kNear);
    ASSERT_NEAR(position().y, kPlatformY, 2) << "the player never came up the ramp";
  }
  // Walks to (x, z) on the platform and stands there; false when it never got there.
  bool stand_at(float x, float z) {
    walk_to(x, z, 600, kNear);
    return std::fabs(position().x - x) <= 2 * kNear && std::fabs(position().z - z) <= 2 * kNear;
  }
};

TEST_F(DemoAreaGiant, TheGiantIsDrawnWhereItStands) {
  draw_frames();
  new_game(kSeed);
  onto_platform();
  EnemyObject* g = giant();
  ASSERT_NE(g, nullptr);
  ASSERT_GT(apart(g->position, position()), kGiantWakeDistance + 200);
  EXPECT_TRUE(g->flags & kObjVisible) << "its appearance never showed it";
  frames(2);
  const ViewMatrices view = view_object()->matrices;
  const gpu::Picture shot = shown();
  ASSERT_GT(shot.width, 0u);
  if (const char* keep = std::getenv("VDR3_KEEP_SHOT"))
    std::filesystem::copy_file(folder_ / "shot.png", keep,
                               std::filesystem::copy_options::overwrite_existing);
  const Model* m = g->model.get();
  ASSERT_NE(m, nullptr);
  // The armour on its knees (the greaves) and at its flanks (the plates) where those joints
  // project: its model is posed where the giant stands, and drawn with its textures.
  const struct {
    const char* what;
    uint32_t joint;
  } cases[] = {{"right greave", 2}, {"left greave", 6}, {"right plate", 12}, {"left plate", 15}};
  for (const auto& c : cases) {
    const Vec4 p = model_world_matrix(m, c.joint)->row[3];
    EXPECT_LT(apart(p, g->position), 150) << c.what << ": the figure is not where the giant is";
    Vec4 s;
    Vu0ApplyMatrix(s, view.world_to_pixel, Vec4{p.x, p.y, p.z, 1.0f});
    const double x = s.x / s.w * shot.width / demo_test::kScreenW,
                 y = 2.0 * s.y / s.w * shot.height / demo_test::kScreenH;
    ASSERT_TRUE(x > 0 && y > 0 && x < shot.width && y < shot.height) << c.what << " off screen";
    int hit = 0, all = 0;
    for (int py = int(y) - 1; py <= int(y) + 1; ++py)
      for (int px = int(x) - 1; px <= int(x) + 1; ++px)
        ++all, hit += armour(demo_test::at(shot, px, py));
    EXPECT_GE(hit, all / 2) << c.what << " at " << x << " " << y;
  }
}

// Farther than its wake distance the giant keeps watching whatever the player does; within it,
// it wakes and begins to fight.
TEST_F(DemoAreaGiant, ItWakesOnlyWhenThePlayerComesWithinItsWakeDistance) {
  test::BoxRecorder boxes;
  new_game(kSeed);
  onto_platform();
  EnemyObject* g = giant();
  ASSERT_NE(g, nullptr);
  // Straight before it, a little beyond the distance.
  ASSERT_TRUE(stand_at(kGiantStartX, kGiantStartZ + kGiantWakeDistance + 120));
  frames(150);
  EXPECT_EQ(g->state, kAppearState);
  EXPECT_EQ(g->busy, 1);
  EXPECT_NEAR(g->position.z, kGiantStartZ, 1);
  // Within it.
  ASSERT_TRUE(stand_at(kGiantStartX, kGiantStartZ + kGiantWakeDistance - 60));
  int woke = -1;
  for (int i = 0; i < 300 && woke < 0; ++i, frame())
    if (g->state != kAppearState) woke = i;
  EXPECT_GE(woke, 0) << "it never woke";
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

// A player who comes up beside it: it turns until it faces the player.
TEST_F(DemoAreaGiant, ItTurnsToFaceAPlayerBesideIt) {
  test::BoxRecorder boxes;
  new_game(kSeed);
  onto_platform();
  EnemyObject* g = giant();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(stand_at(kGiantStartX + 250, kGiantStartZ + 40));
  auto facing = [&] {
    const Vec4 p = position();
    return angle_apart(g->angles.y, obj_angle_to_point(g, p.x, p.z));
  };
  ASSERT_GT(facing(), 700) << "it faced the player from the start";
  int turned = -1;
  for (int i = 0; i < 900 && turned < 0; ++i, frame())
    if (facing() < 0x200) turned = i;
  EXPECT_GE(turned, 0) << "it never turned to the player: " << facing() << " apart";
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

// A player who walks up before it and stands still: it attacks, and the blow of the weapon part
// it carries lands (the soldier of the set comes for the player too: its blows do not count).
// Its choice among its attacks is random: from this seed its first is a swipe.
TEST_F(DemoAreaGiant, ItsFirstAttackLandsOnAPlayerWhoStandsStill) {
  test::BoxRecorder boxes;
  new_game(kSeed);
  onto_platform();
  EnemyObject* g = giant();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(stand_at(kGiantStartX, kGiantStartZ + 200));
  auto& pl = static_cast<ActorObject&>(player());
  bool attacked = false, landed = false;
  int i = 0;
  for (; i < 900 && !landed; ++i) {
    const int16_t hp = pl.hp;
    frame();
    attacked |= g->state == kAttackState;
    const GameObject* by = pl.last_hit.attacker.get();
    landed = pl.hp < hp && by != nullptr && by->owner.get() == g;
  }
  EXPECT_TRUE(attacked) << "it never attacked";
  EXPECT_TRUE(landed) << "none of its blows landed in " << i << " frames";
  EXPECT_GT(pl.hp, 0);
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

// The giant's file registers the effect data of its area bank (22: the charge, the orbs and the
// lightning) with the frame lists its effects name (1-10) and the texture to draw them with.
TEST_F(DemoAreaGiant, ItsAreaEffectBankIsRegisteredWithItsLook) {
  new_game(kSeed);
  const EffectStores* s = effect_stores();
  ASSERT_NE(s, nullptr);
  constexpr uint8_t kBank = 22;
  const EffectDataRecord& r = s->records[s->key_index[kBank * kEffectEntries]];
  ASSERT_EQ(r.key(), effect_key(kBank, 0)) << "not registered";
  EXPECT_NE(r.texture.get(), nullptr) << "no texture";
  // The head: a zero word, the image table's word offset, then one word offset per frame list;
  // the first list begins right after the head.
  const auto* words = reinterpret_cast<const uint32_t*>(r.data.get());
  EXPECT_GT(words[2] - 2, 10u) << "frame lists";
}

// The giant's sounds, heard in the mix the sound device makes.
class DemoAreaGiantHeard : public demo_test::Heard<DemoAreaGiant> {};

// Asleep it is silent; woken by a player beside it, it turns to him, stepping round, and its
// footfalls take voices from its own bank and reach the mix.
TEST_F(DemoAreaGiantHeard, ItsStepsReachTheMixFromItsOwnBankOnceItWakes) {
  test::BoxRecorder boxes;
  ASSERT_NE(device(), nullptr);
  until_prompt();
  new_game(kSeed);
  onto_platform();
  std::vector<int16_t> asleep, woken;
  for (int i = 0; i < 120; ++i) mix_frame(&asleep);
  ASSERT_TRUE(stand_at(kGiantStartX + 250, kGiantStartZ + 40));
  const std::set<uint32_t> steps = {giant_sound(kGiantStepA), giant_sound(kGiantStepB)};
  std::set<uint32_t> heard;
  for (int i = 0; i < 600; ++i) {
    mix_frame(&woken);
    for (const SeVoiceRecord& r : sound_manager().voices)
      if (steps.count(r.id)) heard.insert(r.id);
  }
  EXPECT_EQ(heard, steps) << "its steps took no voice: no bank of key 0x" << std::hex
                          << kGiantBankId;
  const uint32_t rate = device()->output_rate();
  for (const demo_image::BankTone& t : kGiantTones) {
    if (!steps.count(giant_sound(t.entry))) continue;
    EXPECT_GT(power_at(woken, rate, t.hz), 20 * power_at(asleep, rate, t.hz)) << t.hz;
  }
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

}  // namespace
