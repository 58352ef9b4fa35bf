// The armoured giant's file. Its program names joints 0-41 (two legs of four joints, the spine
// and chest, two flank plates of three joints each, two arms of five, a crest of five and ten
// that swing loose) and model parts by number: the six armour pieces its parts' hit points guard
// (6-10 and 15), the pieces its init hides (18-23), and what a broken flank plate lays bare
// (94-96 and 60, 62, 64). The figure gives every one of them a box, the rest of the 97 part numbers
// a speck inside the hips, and its bank every motion its sequences start, with the event words
// its program reads; the effect look of its area effect bank and its sound bank come with it.
#include "demo_area_em17.h"

#include <array>
#include <cmath>

#include "demo_area.h"
#include "demo_area_figure.h"
#include "demo_area_fx.h"
#include "demo_area_hero.h"

namespace demo_area {
namespace {

constexpr uint8_t kEnemyClass = 2, kPartClass = 4;
constexpr uint8_t kWeaponKind = 0xf4, kWeaponSub = 0;
constexpr uint32_t kJoints = 42, kParts = 97, kMotions = 0xd3;
constexpr uint8_t kArmour = 0, kBody = 1, kInner = 2;  // the textures
constexpr uint16_t kAttackFrames = 190;                // past the rush's last keyed frame (185)
constexpr float kWalkSpeed = 3.0f;

struct JointRow {
  uint8_t joint, parent;
  V3 offset;
};
// Model space, +y up, facing +z; the hips stand 150 above the feet.
constexpr JointRow kSkeleton[] = {
    {0, kNoParent, {0, 150, 0}},  // hips
    {1, 0, {-30, -10, 0}},
    {2, 1, {0, -70, 0}},
    {3, 2, {0, -65, 0}},
    {4, 3, {0, -5, 22}},  // right leg: thigh, shin, foot, toe
    {5, 0, {30, -10, 0}},
    {6, 5, {0, -70, 0}},
    {7, 6, {0, -65, 0}},
    {8, 7, {0, -5, 22}},  // left leg
    {9, 0, {0, 40, 0}},
    {10, 9, {0, 50, 0}},  // spine, chest
    // The plates hang on straps from the chest at either flank, low enough that their points
    // come within a blow's reach of someone standing before the giant.
    {11, 10, {-62, -125, 50}},
    {12, 11, {-8, -20, 14}},
    {13, 12, {0, -14, 0}},  // right plate
    {14, 10, {62, -125, 50}},
    {15, 14, {8, -20, 14}},
    {16, 15, {0, -14, 0}},  // left plate
    {17, 9, {-60, 45, 0}},
    {18, 17, {0, -50, 0}},
    {19, 18, {0, -50, 0}},
    {20, 19, {0, -30, 0}},
    {21, 20, {0, -14, 0}},  // right arm to the fingers
    {22, 9, {60, 45, 0}},
    {23, 22, {0, -50, 0}},
    {24, 23, {0, -50, 0}},
    {25, 24, {0, -30, 0}},
    {26, 25, {0, -14, 0}},  // left arm
    {27, 10, {0, 32, 4}},
    {28, 27, {0, 10, 4}},
    {29, 28, {0, 8, -4}},
    {30, 29, {0, 8, -6}},
    {31, 30, {0, 6, -8}},  // head and crest
    // What hangs and swings: the back's straps, the loin flaps and the plates' fringes.
    {32, 10, {-20, 10, -24}},
    {33, 32, {0, -30, 0}},
    {34, 10, {20, 10, -24}},
    {35, 34, {0, -30, 0}},
    {36, 0, {-14, -12, 24}},
    {37, 0, {14, -12, 24}},
    {38, 11, {-20, -10, 0}},
    {39, 38, {0, -24, 0}},
    {40, 14, {20, -10, 0}},
    {41, 40, {0, -24, 0}},
};

V3 at(uint32_t j) {
  V3 p{0, 0, 0};
  for (uint32_t k = j;;) {
    const JointRow* row = nullptr;
    for (const JointRow& r : kSkeleton)
      if (r.joint == k) row = &r;
    if (row == nullptr) return p;
    for (size_t i = 0; i < 3; ++i) p[i] += row->offset[i];
    if (row->parent == kNoParent) return p;
    k = row->parent;
  }
}

fixture::ModelStripSpec around(uint8_t from, uint8_t to, float half) {
  return box_along(from, at(from), at(to), half);
}
fixture::ModelStripSpec lump(uint8_t joint, V3 centre, V3 half) {
  return box_around(joint, at(joint), centre, half);
}

std::vector<fixture::ModelJointSpec> skeleton_spec() {
  std::vector<fixture::ModelJointSpec> out(kJoints, {0, kSpareJointType, 0, 0, 0});
  out[0].parent = kNoParent;
  for (const JointRow& r : kSkeleton)
    out[r.joint] = {r.parent, kJointType, r.offset[0], r.offset[1], r.offset[2]};
  return out;
}

fixture::Bytes model() {
  struct Piece {
    uint8_t part;
    fixture::ModelStripSpec strip;
    uint8_t texture;
  };
  const Piece pieces[] = {
      {0, lump(0, {0, 0, 0}, {34, 18, 22}), kBody},
      {1, around(9, 10, 24), kBody},
      {2, lump(10, {0, 8, 0}, {42, 24, 26}), kBody},
      {3, lump(27, {0, 10, 4}, {16, 16, 16}), kBody},
      {4, around(17, 18, 14), kBody},
      {5, around(22, 23, 14), kBody},
      {6, lump(12, {0, 0, 0}, {30, 16, 30}), kArmour},  // right flank plate
      {7, lump(15, {0, 0, 0}, {30, 16, 30}), kArmour},  // left flank plate
      {8, around(18, 19, 17), kArmour},                 // right forearm guard
      {9, around(23, 24, 17), kArmour},                 // left forearm guard
      {10, around(1, 3, 18), kArmour},                  // right greave
      {11, around(18, 19, 11), kBody},
      {12, around(23, 24, 11), kBody},
      {13, around(1, 2, 15), kBody},
      {14, around(5, 6, 15), kBody},
      {15, around(5, 7, 18), kArmour},  // left greave
      {16, around(2, 3, 12), kBody},
      {17, around(6, 7, 12), kBody},
      {18, lump(12, {0, 6, 0}, {20, 10, 20}), kArmour},  // the pieces kept for later
      {19, lump(15, {0, 6, 0}, {20, 10, 20}), kArmour},
      {20, lump(19, {0, 0, 0}, {14, 14, 14}), kArmour},
      {21, lump(24, {0, 0, 0}, {14, 14, 14}), kArmour},
      {22, lump(2, {0, 0, 0}, {14, 14, 14}), kArmour},
      {23, lump(6, {0, 0, 0}, {14, 14, 14}), kArmour},
      {24, around(20, 21, 12), kBody},  // hands
      {25, around(25, 26, 12), kBody},
      {26, lump(3, {0, -2, 10}, {14, 6, 22}), kBody},  // feet
      {27, lump(7, {0, -2, 10}, {14, 6, 22}), kBody},
      {28, around(28, 31, 5), kArmour},                  // crest
      {94, lump(12, {0, -4, 0}, {24, 10, 24}), kInner},  // under the right plate
      {95, lump(11, {0, 0, 0}, {14, 10, 14}), kInner},
      {96, lump(13, {0, 0, 0}, {10, 8, 10}), kInner},
      {60, lump(15, {0, -4, 0}, {24, 10, 24}), kInner},  // under the left plate
      {64, lump(14, {0, 0, 0}, {14, 10, 14}), kInner},
      {62, lump(16, {0, 0, 0}, {10, 8, 10}), kInner},
  };
  fixture::ModelChunkSpec spec;
  spec.joints = skeleton_spec();
  spec.parts.assign(kParts, fixture::ModelPartSpec{});
  for (fixture::ModelPartSpec& p : spec.parts) {
    p.strips = {lump(0, {0, 0, 0}, {1, 1, 1})};
    p.strips[0].texture = kBody;
  }
  for (const Piece& piece : pieces) {
    fixture::ModelStripSpec s = piece.strip;
    s.texture = piece.texture;
    spec.parts[piece.part].strips = {s};
  }
  return fixture::model_chunk(spec);
}

fixture::Bytes textures() {
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}, {6, 6, kPsmct32, 0, 0}, {6, 6, kPsmct32, 0, 0}};
  set.images = {bordered(70, 76, 88), bordered(112, 90, 58), bordered(210, 70, 30)};
  return fixture::texture_set(set);
}

// ---- motions

// Event-word bits its program and its weapon part read: the turn toward the target, the weapon's
// strike, the two footfalls, the window the player's counter-blow may take (the giant's own bit
// and the three difficulties' bits), and the frames a hit's stagger counts as a combo.
constexpr uint32_t kKeySteer = 0x20000000u, kKeyStrike = 0x80000000u;
constexpr uint32_t kKeyFootA = 0x80u, kKeyFootB = 0x40u;
constexpr uint32_t kKeyOpening = 0x400000u | 0x200000u | 0x4000000u | 0x100000u;
constexpr uint32_t kKeyCombo = 0x800000u;
constexpr float kRushSpeed = 10.0f;
constexpr uint16_t kRushCharge = 186;  // the rush's first frame of running
constexpr uint16_t kRunFrames = 24;

// Event words of `frames` frames: `bits` on frames [from, to].
struct Keys {
  uint32_t bits;
  uint16_t from, to;
};
std::vector<uint32_t> keyed(uint16_t frames, std::initializer_list<Keys> keys) {
  std::vector<uint32_t> out(frames, 0);
  for (const Keys& k : keys)
    for (uint32_t f = k.from; f <= k.to && f < frames; ++f) out[f] |= k.bits;
  return out;
}
// A footfall of each foot at a quarter and at three quarters of a loop of n frames, on top of
// `more` on every frame.
std::vector<uint32_t> stepping(uint16_t n, uint32_t more = 0) {
  std::vector<uint32_t> out(n, more);
  out[n / 4] |= kKeyFootA;
  out[3 * n / 4] |= kKeyFootB;
  return out;
}

fixture::Bytes breath() {
  return motion(60, {{9, {{{{0, 0.0f}, {30, 0.03f}, {60, 0.0f}}, {}, {}}}},
                     {17, {{{}, {}, {{0, -0.12f}}}}},
                     {22, {{{}, {}, {{0, 0.12f}}}}}});
}
std::vector<Swing> striding(uint16_t n) {
  return {pendulum(1, n, 0.35f), pendulum(5, n, 0.35f, true), pendulum(17, n, 0.2f, true),
          pendulum(22, n, 0.2f)};
}
fixture::Bytes walk() { return motion(48, striding(48), stepping(48), kWalkSpeed); }
// A step to its side: -x for the first of the pair, +x for the second.
fixture::Bytes side_step(float side) {
  return motion_moving(36, striding(36), stepping(36), {side * kWalkSpeed, 0, 0});
}
// A quarter turn in place, the hips carried round to where the turn's end sets its yaw.
fixture::Bytes turn(float quarter) {
  constexpr uint16_t n = 40;
  std::vector<Swing> s = striding(n);
  s.push_back({0, {{{}, {{0, 0.0f}, {n, quarter * float(M_PI / 2)}}, {}}}});
  return motion(n, s, stepping(n));
}
// An attack: both arms drawn back, then swung down through the strike frames; a hit while it
// draws back staggers by the combo count, and the player may counter while it recovers.
fixture::Bytes attack(uint16_t strike_from, uint16_t strike_to) {
  const uint16_t n = kAttackFrames;
  const uint16_t back = uint16_t(strike_from - 5), through = uint16_t(strike_to);
  return motion(n,
                {{17, {{{{0, 0.0f}, {back, -2.2f}, {through, 0.8f}, {n, 0.0f}}, {}, {}}}},
                 {22, {{{{0, 0.0f}, {back, -2.2f}, {through, 0.8f}, {n, 0.0f}}, {}, {}}}},
                 {9, {{{{0, 0.0f}, {back, -0.25f}, {through, 0.35f}, {n, 0.0f}}, {}, {}}}}},
                keyed(n, {{kKeySteer, 0, back},
                          {kKeyCombo, 0, back},
                          {kKeyStrike, strike_from, strike_to},
                          {kKeyOpening, uint16_t(through + 5), uint16_t(n - 5)}}));
}
fixture::Bytes swing() { return attack(115, 150); }
// The stomp's blow lands on frame 65.
fixture::Bytes stomp() { return attack(60, 72); }
// The rush: the wind-up of an attack (turning all the while), then from frame 186 the charge,
// striking as it runs.
fixture::Bytes rush() {
  const uint16_t n = kAttackFrames;
  return motion_moving(n,
                       {{9, {{{{0, 0.0f}, {120, -0.3f}, {kRushCharge, 0.4f}, {n, 0.4f}}, {}, {}}}},
                        {17, {{{{0, 0.0f}, {kRushCharge, -0.6f}}, {}, {}}}},
                        {22, {{{{0, 0.0f}, {kRushCharge, -0.6f}}, {}, {}}}}},
                       keyed(n, {{kKeySteer, 0, uint16_t(kRushCharge - 1)},
                                 {kKeyStrike, kRushCharge, uint16_t(n - 1)}}),
                       {0, 0, kRushSpeed}, kRushCharge);
}
// The rush's run loop: running on, striking, footfalls on both feet.
fixture::Bytes run() {
  std::vector<Swing> s = striding(kRunFrames);
  s.push_back({9, {{{{0, 0.4f}}, {}, {}}}});
  return motion(kRunFrames, s, stepping(kRunFrames, kKeySteer | kKeyStrike), kRushSpeed);
}
// A reaction: thrown back and recovering.
fixture::Bytes reel() { return motion(36, {{9, {{{{0, 0.0f}, {8, -0.4f}, {36, 0.0f}}, {}, {}}}}}); }

fixture::Bytes motions() {
  std::vector<fixture::Bytes> records(kMotions, breath());
  records[0x020] = walk();
  records[0x024] = side_step(-1), records[0x025] = side_step(1);
  records[0x029] = turn(-1), records[0x02a] = turn(1);
  for (uint32_t m = 0x050; m <= 0x05d; ++m) records[m] = swing();
  records[0x050] = rush();
  records[0x051] = run();
  records[0x057] = stomp();
  for (uint32_t m : {0x0d0u, 0x0d1u, 0x0d2u}) records[m] = swing();
  for (uint32_t m = 0x080; m <= 0x095; ++m) records[m] = reel();
  return fixture::motion_bank(records);
}

// ---- effect looks

// The one area effect bank of its effects, 22 (the charge, the orbs and the lightning), with the
// frame lists 0-10 (its kinds name 1-10): the three code-drawn images in pale violet-blue. Its
// other banks (0, 2, 5 and 6) are whole-game banks the other effects of the game draw from too:
// the game data file carries them.
constexpr uint8_t kGlowBank = 22;
constexpr uint32_t kGlowLists = 11;
constexpr uint8_t kGlowSpark[3] = {190, 170, 250}, kGlowRing[3] = {220, 210, 250},
                  kGlowStreak[3] = {170, 190, 250};

}  // namespace

fixture::Bytes em17_ldt() {
  const uint32_t id = chunk_id(kEnemyClass, kGiantKind, 0);
  const uint32_t weapon = chunk_id(kPartClass, kWeaponKind, kWeaponSub);
  std::vector<fixture::Chunk> chunks = {
      {.type = 128, .id = id, .bytes = textures()},
      {.type = 132, .id = id, .bytes = model()},
      {.type = 133, .id = id, .bytes = motions()},
      {.type = 128, .id = weapon, .bytes = weapon_texture()},
      {.type = 132, .id = weapon, .bytes = weapon_model()},
  };
  // The texture before the effect data, which looks it up as it registers.
  chunks.push_back({.type = 128,
                    .id = chunk_id(kFxTextureKind, kGlowBank, 0),
                    .bytes = fx_look_textures(kGlowSpark, kGlowRing, kGlowStreak)});
  chunks.push_back(
      {.type = 130, .id = chunk_id(0, kGlowBank, 0), .bytes = fx_look_data(kGlowLists)});
  chunks.push_back({.type = demo_image::kBankChunkType,
                    .id = kGiantBankId,
                    .bytes = demo_image::sound_bank(
                        {std::begin(kGiantTones), std::end(kGiantTones)}, kGiantFirstVoice, true)});
  return fixture::link_container(chunks);
}

}  // namespace demo_area
