// The hero's figure, its texture and its motions, and the weapon parts' model and motions.
#include "demo_area_hero.h"

#include <array>
#include <cstring>

#include "demo_area.h"

namespace demo_area {
namespace {

constexpr uint8_t kPsmct32 = 0x00;
constexpr uint8_t kNoParent = 255, kJointType = 2;
constexpr uint16_t kFullWeight = 31;        // all of the vertex on its first joint
constexpr uint16_t kCodeShift = 10;         // the draw code's place in the weight word
constexpr uint16_t kCodeNone = 2;           // closes no triangle
constexpr uint16_t kCodeSame = 1, kCodeSwap = 0;

using V3 = std::array<float, 3>;

// The figure's joints: parent and offset from the parent (model space, +y up, the figure facing
// +z). Joints the body does not use sit on the root, so every joint number the hero's code names
// (the back 16, the hand 17, the second hand 22) exists.
struct JointRow {
  uint8_t joint, parent;
  V3 offset;
};
constexpr JointRow kJoints[] = {
    {0, kNoParent, {0, 90, 0}},  // hips
    {1, 0, {0, 20, 0}},          // spine
    {2, 1, {0, 20, 0}},          // chest
    {3, 2, {0, 15, 0}},          // neck
    {4, 3, {0, 10, 0}},          // head
    {5, 2, {-18, 0, 0}},         // right upper arm
    {6, 5, {0, -28, 0}},         // right forearm
    {17, 6, {0, -24, 0}},        // right hand
    {7, 2, {18, 0, 0}},          // left upper arm
    {8, 7, {0, -28, 0}},         // left forearm
    {22, 8, {0, -24, 0}},        // left hand
    {9, 0, {-10, 0, 0}},         // right thigh
    {10, 9, {0, -42, 0}},        // right shin
    {11, 10, {0, -42, 0}},       // right foot
    {12, 0, {10, 0, 0}},         // left thigh
    {13, 12, {0, -42, 0}},       // left shin
    {14, 13, {0, -42, 0}},       // left foot
    {16, 2, {0, 5, -10}},        // back
};

const JointRow* row_of(uint32_t j) {
  for (const JointRow& r : kJoints)
    if (r.joint == j) return &r;
  return nullptr;
}

V3 joint_position(uint32_t j) {
  V3 p{0, 0, 0};
  for (const JointRow* r = row_of(j); r; r = r->parent == kNoParent ? nullptr : row_of(r->parent))
    for (int i = 0; i < 3; ++i) p[size_t(i)] += r->offset[size_t(i)];
  return p;
}

std::vector<fixture::ModelJointSpec> skeleton(uint32_t count) {
  std::vector<fixture::ModelJointSpec> out(count, {0, kJointType, 0, 0, 0});
  out[0].parent = kNoParent;
  for (const JointRow& r : kJoints)
    out[r.joint] = {r.parent, kJointType, r.offset[0], r.offset[1], r.offset[2]};
  return out;
}

// A box on one joint as one skinned strip of its six faces, four vertices a face: corners lo..hi
// in model space, each face's texture coordinates the whole texture, each vertex wholly on the
// joint, the draw codes none, none, then p0 p1 p2 and p2 p1 p3.
fixture::ModelStripSpec box(uint8_t joint, V3 lo, V3 hi) {
  fixture::ModelStripSpec s;
  struct Face {
    int axis;  // the axis the face is perpendicular to
    bool high;
  };
  const Face faces[] = {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}};
  for (const Face& f : faces) {
    const int a = (f.axis + 1) % 3, b = (f.axis + 2) % 3;
    // Corners in strip order over the two other axes; swapped on the high faces so every face
    // turns the same way outwards.
    std::array<std::array<float, 2>, 4> uv = {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}};
    if (f.high) std::swap(uv[1], uv[2]);
    for (int i = 0; i < 4; ++i) {
      V3 p{};
      p[size_t(f.axis)] = f.high ? hi[size_t(f.axis)] : lo[size_t(f.axis)];
      p[size_t(a)] = uv[size_t(i)][0] ? hi[size_t(a)] : lo[size_t(a)];
      p[size_t(b)] = uv[size_t(i)][1] ? hi[size_t(b)] : lo[size_t(b)];
      for (float c : p) s.positions.push_back(c);
      for (int k = 0; k < 3; ++k) s.normals.push_back(k == f.axis ? (f.high ? 1.0f : -1.0f) : 0.0f);
      s.texcoords.push_back(uint16_t(uv[size_t(i)][0] * 4095));
      s.texcoords.push_back(uint16_t(uv[size_t(i)][1] * 4095));
      s.joint_pairs.push_back(uint8_t(4 * joint));
      s.joint_pairs.push_back(uint8_t(4 * joint));
      const uint16_t code = i < 2 ? kCodeNone : (i == 2 ? kCodeSame : kCodeSwap);
      s.weights.push_back(uint16_t(kFullWeight | code << kCodeShift));
    }
  }
  s.vertices = uint16_t(s.positions.size() / 3);
  return s;
}

// A box around the segment from joint `from` to joint `to`, `half` thick on the two other axes.
fixture::ModelStripSpec limb(uint8_t from, uint8_t to, float half) {
  const V3 a = joint_position(from), b = joint_position(to);
  V3 lo, hi;
  for (size_t i = 0; i < 3; ++i) {
    lo[i] = std::min(a[i], b[i]) - half;
    hi[i] = std::max(a[i], b[i]) + half;
  }
  return box(from, lo, hi);
}

fixture::ModelStripSpec block(uint8_t joint, V3 centre, V3 half) {
  const V3 at = joint_position(joint);
  return box(joint, {at[0] + centre[0] - half[0], at[1] + centre[1] - half[1], at[2] + centre[2] - half[2]},
             {at[0] + centre[0] + half[0], at[1] + centre[1] + half[1], at[2] + centre[2] + half[2]});
}

// A 64 x 64 texture: a plain colour with a darker border four texels wide. A texel's 0x80 is
// the drawing's full colour, so the colours given are half those shown.
fixture::Bytes bordered(uint8_t r, uint8_t g, uint8_t b) {
  fixture::Bytes img(64 * 64 * 4);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      uint8_t* t = &img[(size_t(y) * 64 + x) * 4];
      const bool edge = x < 4 || y < 4 || x >= 60 || y >= 60;
      t[0] = edge ? r / 2 : r, t[1] = edge ? g / 2 : g, t[2] = edge ? b / 2 : b, t[3] = 0x80;
    }
  return img;
}

// ---- motions

// A rotation channel on one joint: each axis a list of (frame, angle in radians) keys with
// flat tangents.
struct Swing {
  uint8_t joint;
  std::array<std::vector<std::pair<uint16_t, float>>, 3> axes;
};

fixture::Bytes curves(const Swing& s) {
  std::array<std::vector<fixture::MotionKey>, 3> keys;
  for (size_t a = 0; a < 3; ++a) {
    for (auto [frame, value] : s.axes[a]) keys[a].push_back({frame, value, 0, 0});
    if (keys[a].empty()) keys[a].push_back({0, 0, 0, 0});
  }
  return fixture::motion_curves(keys[0], keys[1], keys[2]);
}

constexpr uint8_t kRotation = 0x2, kRootTranslation = 0x5;

// A motion of rotation channels and, when `speed` is not 0, a root channel carrying the root
// `speed` units a frame along +z: keys every two frames on the straight line (flat tangents:
// within each two frames the step eases, the mean is the speed).
fixture::Bytes motion(uint16_t frames, const std::vector<Swing>& swings,
                      const std::vector<uint32_t>& events = {}, float speed = 0) {
  fixture::MotionRecordSpec spec;
  spec.frames = frames;
  for (const Swing& s : swings) spec.channels.push_back({kRotation, s.joint, curves(s)});
  if (speed != 0) {
    std::vector<fixture::MotionKey> z;
    for (uint16_t f = 0; f < frames; f = uint16_t(f + 2)) z.push_back({f, speed * f, 0, 0});
    z.push_back({uint16_t(frames - 1), speed * float(frames - 1), 0, 0});
    spec.channels.push_back({kRootTranslation, 0, fixture::motion_curves({{0, 0, 0, 0}}, {{0, 0, 0, 0}}, z)});
  }
  spec.events = events;
  return fixture::motion_record(spec);
}

// A swing about x of amplitude `a` over a loop of n frames: out, back, out.
Swing pendulum(uint8_t joint, uint16_t n, float a, bool opposite = false) {
  const float s = opposite ? -a : a;
  return {joint, {{{{0, s}, {uint16_t(n / 2), -s}, {n, s}}, {}, {}}}};
}

// Idle: the chest breathes (0.04 rad over 60 frames), the arms hang a little open.
fixture::Bytes idle() {
  return motion(60, {{2, {{{{0, 0.0f}, {30, 0.04f}, {60, 0.0f}}, {}, {}}}},
                     {5, {{{}, {}, {{0, -0.15f}}}}},
                     {7, {{{}, {}, {{0, 0.15f}}}}}});
}

// Walk: a 32-frame loop, thighs swinging 0.5 rad against each other, the arms 0.35 the other
// way, the root moving kWalkSpeed a frame.
fixture::Bytes walk() {
  return motion(32,
                {pendulum(9, 32, 0.5f), pendulum(12, 32, 0.5f, true), pendulum(5, 32, 0.35f, true),
                 pendulum(7, 32, 0.35f), pendulum(10, 32, 0.25f)},
                {}, kWalkSpeed);
}

// Run: a 20-frame loop, thighs 0.9 rad, arms 0.7, shins 0.5, the spine leaning 0.2 forward, the
// root moving kRunSpeed a frame.
fixture::Bytes run() {
  return motion(20,
                {pendulum(9, 20, 0.9f), pendulum(12, 20, 0.9f, true), pendulum(5, 20, 0.7f, true),
                 pendulum(7, 20, 0.7f), pendulum(10, 20, 0.5f), pendulum(13, 20, 0.5f, true),
                 {1, {{{{0, 0.2f}}, {}, {}}}}},
                {}, kRunSpeed);
}

// An attack: 24 frames; the right arm rises to -2.2 rad by frame 8 and strikes down through to
// 1.0 by frame 14, the chest turning 0.5 rad with it; the strike's frames 10-13 carry event bit
// 0x1, `step`'s side (+1 or -1) the turn's direction.
fixture::Bytes attack(float side) {
  std::vector<uint32_t> events(24, 0);
  for (int f = 10; f <= 13; ++f) events[size_t(f)] = 0x1;
  return motion(24,
                {{5, {{{{0, 0.0f}, {8, -2.2f}, {14, 1.0f}, {24, 0.0f}}, {}, {}}}},
                 {2, {{{}, {{0, 0.0f}, {8, -0.5f * side}, {14, 0.5f * side}, {24, 0.0f}}, {}}}}},
                events);
}

// The run's turn on the spot: 14 frames, the hips and chest twisting 0.6 rad and back; frame 6
// carries event bit 0x1, where the run turns the figure round and runs on.
fixture::Bytes turn(float side) {
  std::vector<uint32_t> events(14, 0);
  events[6] = 0x1;
  return motion(14,
                {{0, {{{}, {{0, 0.0f}, {6, 0.6f * side}, {13, 0.0f}}, {}}}},
                 {2, {{{}, {{0, 0.0f}, {6, 0.4f * side}, {13, 0.0f}}, {}}}}},
                events);
}

// A bank of `count` motions, every one idle unless `own` gives it another.
fixture::Bytes bank(uint32_t count, const std::vector<std::pair<uint32_t, fixture::Bytes>>& own) {
  std::vector<fixture::Bytes> records(count, idle());
  for (const auto& [n, m] : own) records[n] = m;
  return fixture::motion_bank(records);
}

constexpr uint32_t kBankSize = 64;
constexpr uint32_t kAttacks = 4;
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
// attacks of the basic combo, turning alternately right and left; 51 (the stand) and every other
// one the idle.
fixture::Bytes weapon_motions() {
  std::vector<std::pair<uint32_t, fixture::Bytes>> own;
  for (uint32_t i = 0; i < kAttacks; ++i) own.push_back({kMotionAttack + i, attack(i % 2 ? -1.0f : 1.0f)});
  return bank(kBankSize, own);
}

}  // namespace demo_area
