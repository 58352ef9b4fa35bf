#pragma once
// The made figures' shared pieces: the jointed skeleton the hero and the soldier stand on (48
// joints; the body's joints listed in the recipe, the others on the root), skinned boxes on its
// joints, bordered textures and motions from key frames.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_area {

inline constexpr uint8_t kPsmct32 = 0x00;
inline constexpr uint8_t kNoParent = 255, kJointType = 2;
// The skeleton's spare joints (those the body does not use, on the root) are ordinary ones
// (type 0): no motion drives them, and a bone of no length lays no shadow, where a joint of
// type 2 lays a square of it.
inline constexpr uint8_t kSpareJointType = 0;

using V3 = std::array<float, 3>;

// The figure's joint j in model space at rest.
V3 joint_position(uint32_t j);
std::vector<fixture::ModelJointSpec> skeleton(uint32_t count);

// A box on one joint as one skinned strip of its six faces, corners lo..hi in model space.
fixture::ModelStripSpec box(uint8_t joint, V3 lo, V3 hi);
// A box on `joint` around the segment from a to b (model space), `half` thick on the two other
// axes; a box on `joint` of half sizes `half` around the point at + centre. The figures of
// their own skeletons give the points.
fixture::ModelStripSpec box_along(uint8_t joint, V3 a, V3 b, float half);
fixture::ModelStripSpec box_around(uint8_t joint, V3 at, V3 centre, V3 half);
// A box around the segment from joint `from` to joint `to`, `half` thick on the two other axes.
fixture::ModelStripSpec limb(uint8_t from, uint8_t to, float half);
// A box of half sizes `half` around joint `joint` moved by `centre`.
fixture::ModelStripSpec block(uint8_t joint, V3 centre, V3 half);

// A 64 x 64 texture of one colour with a darker border (the colours given are half those shown).
fixture::Bytes bordered(uint8_t r, uint8_t g, uint8_t b);

// A rotation channel on one joint: each axis a list of (frame, angle in radians) keys with
// flat tangents.
struct Swing {
  uint8_t joint;
  std::array<std::vector<std::pair<uint16_t, float>>, 3> axes;
};
// A motion of rotation channels, event words by frame and, when `speed` is not 0, a root
// channel carrying the root `speed` units a frame along +z.
fixture::Bytes motion(uint16_t frames, const std::vector<Swing>& swings,
                      const std::vector<uint32_t>& events = {}, float speed = 0);
// The same with the root carried `step` units a frame on x and z from frame `from` on.
fixture::Bytes motion_moving(uint16_t frames, const std::vector<Swing>& swings,
                             const std::vector<uint32_t>& events, V3 step, uint16_t from = 0);
// A swing about x of amplitude `a` over a loop of n frames: out, back, out.
Swing pendulum(uint8_t joint, uint16_t n, float a, bool opposite = false);
// The standing breath every bank falls back on.
fixture::Bytes idle();
// A bank of `count` motions, every one idle unless `own` gives it another.
fixture::Bytes bank(uint32_t count, const std::vector<std::pair<uint32_t, fixture::Bytes>>& own);

}  // namespace demo_area
