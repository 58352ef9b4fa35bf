// The hero's figure, its texture and its motions, and the weapon parts' model and motions.
#include "demo_area_hero.h"

#include "demo_area.h"
#include "demo_area_figure.h"

namespace demo_area {
namespace {

// The footstep events of a loop of n frames: the right foot's (0x200) a quarter in, the left
// foot's (0x100) three quarters in, where the swinging thighs pass each other.
std::vector<uint32_t> steps(uint16_t n) {
  std::vector<uint32_t> events(n, 0);
  events[n / 4] = kHeroStepRight;
  events[3 * n / 4] = kHeroStepLeft;
  return events;
}

// Walk: a 32-frame loop, thighs swinging 0.5 rad against each other, the arms 0.35 the other
// way, the root moving kWalkSpeed a frame, a step of each foot.
fixture::Bytes walk() {
  return motion(32,
                {pendulum(9, 32, 0.5f), pendulum(12, 32, 0.5f, true), pendulum(5, 32, 0.35f, true),
                 pendulum(7, 32, 0.35f), pendulum(10, 32, 0.25f)},
                steps(32), kWalkSpeed);
}

// Run: a 20-frame loop, thighs 0.9 rad, arms 0.7, shins 0.5, the spine leaning 0.2 forward, the
// root moving kRunSpeed a frame, a step of each foot.
fixture::Bytes run() {
  return motion(20,
                {pendulum(9, 20, 0.9f),
                 pendulum(12, 20, 0.9f, true),
                 pendulum(5, 20, 0.7f, true),
                 pendulum(7, 20, 0.7f),
                 pendulum(10, 20, 0.5f),
                 pendulum(13, 20, 0.5f, true),
                 {1, {{{{0, 0.2f}}, {}, {}}}}},
                steps(20), kRunSpeed);
}

// A swing of `frames` frames that strikes from frame `first` to `last`: the right arm rises to
// -2.2 rad two frames before the strike and strikes down through to 1.0 just after it, the
// chest turning 0.5 rad with it, `side`'s sign (+1 or -1) the turn's direction; the strike's
// frames carry event bit 0x1 (the combo's hit, and the specials' hit moment) and the attack
// window the held weapon strikes in. Ours: the wind-up before the strike carries the lock-steer
// bit (0x8000000), so a locked-on swing turns to its target before it strikes, whichever way the
// player faced when it began.
fixture::Bytes swing(uint16_t frames, uint16_t first, uint16_t last, float side) {
  constexpr uint32_t kKeyHit = 0x1, kKeyStrike = 0x80000000u, kKeyLockSteer = 0x8000000u;
  std::vector<uint32_t> events(frames, 0);
  for (uint32_t f = 0; f < first; ++f) events[f] = kKeyLockSteer;
  for (uint32_t f = first; f <= last; ++f) events[f] = kKeyHit | kKeyStrike;
  const uint16_t raised = uint16_t(first - 2), down = uint16_t(last + 1);
  return motion(frames,
                {{5, {{{{0, 0.0f}, {raised, -2.2f}, {down, 1.0f}, {frames, 0.0f}}, {}, {}}}},
                 {2,
                  {{{},
                    {{0, 0.0f}, {raised, -0.5f * side}, {down, 0.5f * side}, {frames, 0.0f}},
                    {}}}}},
                events);
}

// An attack of the basic combo: 24 frames striking from kHeroStrikeFirst to kHeroStrikeLast.
fixture::Bytes attack(float side) {
  return swing(24, uint16_t(kHeroStrikeFirst), uint16_t(kHeroStrikeLast), side);
}

// The run's turn on the spot: 14 frames, the spine and chest twisting 0.6 and 0.4 rad and back;
// frame 6 carries event bit 0x1, where the run turns the figure round and runs on. No channel
// poses the hips (joint 0): the held weapon's grip joint is placed at the same pose index (its
// joint offset is 0), so a posed joint 0 would take the grip's matrix instead of the hips' own.
fixture::Bytes turn(float side) {
  std::vector<uint32_t> events(14, 0);
  events[6] = 0x1;
  return motion(14,
                {{1, {{{}, {{0, 0.0f}, {6, 0.6f * side}, {13, 0.0f}}, {}}}},
                 {2, {{{}, {{0, 0.0f}, {6, 0.4f * side}, {13, 0.0f}}, {}}}}},
                events);
}

constexpr uint32_t kBankSize = 64;
constexpr uint32_t kAttacks = 4;

// The swings of the weapons' gauge specials and of the lunge, each long enough to strike after
// the frame its action starts it at and to run past the frame its action chains on at: motion,
// frames, strike first and last frame.
struct SpecialSwing {
  uint32_t motion;
  uint16_t frames, first, last;
};
constexpr SpecialSwing kSpecialSwings[] = {
    {1, 30, 12, 15},   // the lunge, and the first blade's special opening on it (from frame 3)
    {26, 30, 12, 15},  // the three blades' specials (from frame 0)
    {27, 44, 28, 31},  // the first blade's closing swing (from frame 19)
    {28, 40, 14, 17},  // its sixth swing (from frame 0, on past 32)
    {29, 30, 12, 15},  // its first, third and fifth (from frame 7 or 8, on past 23)
    {30, 24, 10, 13},  // its second and fourth (from frame 3, on past 18)
};
constexpr uint32_t kMotionTurnRight = 59, kMotionTurnLeft = 60;

}  // namespace

// Recipe: the figure on the 48-joint skeleton above, one part a body piece, each a skinned box
// wholly on its joint: hips, a spine-and-chest trunk, the head, upper and lower arms, thighs and
// shins, and a flat foot on each foot joint; the head and trunk on texture 0 (cloth blue), the
// limbs on texture 1 (skin).
fixture::Bytes hero_model() {
  fixture::ModelChunkSpec spec;
  spec.joints = skeleton(kHeroJoints);
  std::vector<fixture::ModelStripSpec> pieces = {
      block(0, {0, 0, 0}, {14, 8, 8}),    limb(1, 3, 12),  block(4, {0, 6, 0}, {8, 9, 8}),
      limb(5, 6, 4),  limb(6, 17, 3.5f), limb(7, 8, 4),   limb(8, 22, 3.5f),
      limb(9, 10, 5), limb(10, 11, 4.5f), limb(12, 13, 5), limb(13, 14, 4.5f),
      block(11, {0, 2, 4}, {5, 2, 9}),  block(14, {0, 2, 4}, {5, 2, 9})};
  spec.parts.clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    fixture::ModelPartSpec part;
    pieces[i].texture = i < 3 ? 0 : 1;
    part.strips = {pieces[i]};
    spec.parts.push_back(part);
  }
  return fixture::model_chunk(spec);
}

// Recipe: the hero's two textures, 64 x 64 32-bit: 0 cloth blue (60, 90, 170), 1 skin (200,
// 160, 130), each with a darker border.
fixture::Bytes hero_textures() {
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}, {6, 6, kPsmct32, 0, 0}};
  set.images = {bordered(30, 45, 85), bordered(100, 80, 65)};
  return fixture::texture_set(set);
}

// Recipe: bank 0 of the hero, 64 motions from key frames: 49 the walk, 50 the run, 59 and 60 the
// run's turns on the spot (right and left), every other one the idle (48 the restart among them).
fixture::Bytes hero_motions() {
  return bank(kBankSize, {{kMotionWalk, walk()},
                          {kMotionRun, run()},
                          {kMotionTurnRight, turn(-1.0f)},
                          {kMotionTurnLeft, turn(1.0f)}});
}

// Recipe: a weapon part's model: one box blade 4 x 4 x 70 along +z from its grip on joint 0, and
// three joints (the grip, and the two the second hand and the back hold, on the grip).
fixture::Bytes weapon_model() {
  fixture::ModelChunkSpec spec;
  spec.joints = {{kNoParent, kJointType, 0, 0, 0}, {0, kJointType, 0, 0, 20}, {0, kJointType, 0, 0, 40}};
  fixture::ModelPartSpec part;
  part.strips = {box(0, {-2, -2, -8}, {2, 2, 70})};
  spec.parts = {part};
  return fixture::model_chunk(spec);
}

// Recipe: one 64 x 64 32-bit texture, steel grey (170, 175, 185) with a darker border.
fixture::Bytes weapon_texture() {
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}};
  set.images = {bordered(85, 88, 92)};
  return fixture::texture_set(set);
}

// Recipe: the weapon's bank (the hero's bank 1 while it is held), 64 motions: 2-5 the four
// attacks of the basic combo, turning alternately right and left; 1 and 26-30 the swings of the
// lunge and of the gauge specials (kSpecialSwings above), turning alternately left and right; 51
// (the stand) and every other one the idle.
fixture::Bytes weapon_motions() {
  std::vector<std::pair<uint32_t, fixture::Bytes>> own;
  for (uint32_t i = 0; i < kAttacks; ++i) own.push_back({kMotionAttack + i, attack(i % 2 ? -1.0f : 1.0f)});
  for (const SpecialSwing& s : kSpecialSwings)
    own.push_back({s.motion, swing(s.frames, s.first, s.last, s.motion % 2 ? 1.0f : -1.0f)});
  return bank(kBankSize, own);
}

}  // namespace demo_area
