// The made figures' shared pieces: the jointed skeleton, boxes on its joints, bordered
// textures and key-framed motions.
#include "demo_area_figure.h"

#include <array>
#include <cstring>

#include "demo_area.h"

namespace demo_area {
namespace {

constexpr uint16_t kFullWeight = 31;  // all of the vertex on its first joint
constexpr uint16_t kCodeShift = 10;   // the draw code's place in the weight word
constexpr uint16_t kCodeNone = 2;     // closes no triangle
constexpr uint16_t kCodeSame = 1, kCodeSwap = 0;
constexpr uint8_t kRotation = 0x2, kRootTranslation = 0x5;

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

fixture::Bytes curves(const Swing& s) {
  std::array<std::vector<fixture::MotionKey>, 3> keys;
  for (size_t a = 0; a < 3; ++a) {
    for (auto [frame, value] : s.axes[a]) keys[a].push_back({frame, value, 0, 0});
    if (keys[a].empty()) keys[a].push_back({0, 0, 0, 0});
  }
  return fixture::motion_curves(keys[0], keys[1], keys[2]);
}

}  // namespace

V3 joint_position(uint32_t j) {
  V3 p{0, 0, 0};
  for (const JointRow* r = row_of(j); r; r = r->parent == kNoParent ? nullptr : row_of(r->parent))
    for (int i = 0; i < 3; ++i) p[size_t(i)] += r->offset[size_t(i)];
  return p;
}

std::vector<fixture::ModelJointSpec> skeleton(uint32_t count) {
  std::vector<fixture::ModelJointSpec> out(count, {0, kSpareJointType, 0, 0, 0});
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

fixture::ModelStripSpec box_along(uint8_t joint, V3 a, V3 b, float half) {
  V3 lo, hi;
  for (size_t i = 0; i < 3; ++i) {
    lo[i] = std::min(a[i], b[i]) - half;
    hi[i] = std::max(a[i], b[i]) + half;
  }
  return box(joint, lo, hi);
}

fixture::ModelStripSpec box_around(uint8_t joint, V3 at, V3 centre, V3 half) {
  return box(
      joint,
      {at[0] + centre[0] - half[0], at[1] + centre[1] - half[1], at[2] + centre[2] - half[2]},
      {at[0] + centre[0] + half[0], at[1] + centre[1] + half[1], at[2] + centre[2] + half[2]});
}

// A box around the segment from joint `from` to joint `to`, `half` thick on the two other axes.
fixture::ModelStripSpec limb(uint8_t from, uint8_t to, float half) {
  return box_along(from, joint_position(from), joint_position(to), half);
}

fixture::ModelStripSpec block(uint8_t joint, V3 centre, V3 half) {
  return box_around(joint, joint_position(joint), centre, half);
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

// A motion of rotation channels and, when `step` is not zero, a root channel carrying the root
// `step` units a frame (x and z) from frame `from` on: keys every two frames on the straight
// line (flat tangents: within each two frames the step eases, the mean is the step).
fixture::Bytes motion_moving(uint16_t frames, const std::vector<Swing>& swings,
                             const std::vector<uint32_t>& events, V3 step, uint16_t from) {
  fixture::MotionRecordSpec spec;
  spec.frames = frames;
  for (const Swing& s : swings) spec.channels.push_back({kRotation, s.joint, curves(s)});
  if (step[0] != 0 || step[2] != 0) {
    std::vector<fixture::MotionKey> x, z;
    auto key = [&](uint16_t f) {
      const float moved = f > from ? float(f - from) : 0.0f;
      x.push_back({f, step[0] * moved, 0, 0});
      z.push_back({f, step[2] * moved, 0, 0});
    };
    for (uint16_t f = 0; f < frames; f = uint16_t(f + 2)) key(f);
    key(uint16_t(frames - 1));
    spec.channels.push_back({kRootTranslation, 0, fixture::motion_curves(x, {{0, 0, 0, 0}}, z)});
  }
  spec.events = events;
  return fixture::motion_record(spec);
}

fixture::Bytes motion(uint16_t frames, const std::vector<Swing>& swings,
                      const std::vector<uint32_t>& events, float speed) {
  return motion_moving(frames, swings, events, {0, 0, speed}, 0);
}

// A swing about x of amplitude `a` over a loop of n frames: out, back, out.
Swing pendulum(uint8_t joint, uint16_t n, float a, bool opposite) {
  const float s = opposite ? -a : a;
  return {joint, {{{{0, s}, {uint16_t(n / 2), -s}, {n, s}}, {}, {}}}};
}

// Idle: the chest breathes (0.04 rad over 60 frames), the arms hang a little open.
fixture::Bytes idle() {
  return motion(60, {{2, {{{{0, 0.0f}, {30, 0.04f}, {60, 0.0f}}, {}, {}}}},
                     {5, {{{}, {}, {{0, -0.15f}}}}},
                     {7, {{{}, {}, {{0, 0.15f}}}}}});
}

// A bank of `count` motions, every one idle unless `own` gives it another.
fixture::Bytes bank(uint32_t count, const std::vector<std::pair<uint32_t, fixture::Bytes>>& own) {
  std::vector<fixture::Bytes> records(count, idle());
  for (const auto& [n, m] : own) records[n] = m;
  return fixture::motion_bank(records);
}

}  // namespace demo_area
