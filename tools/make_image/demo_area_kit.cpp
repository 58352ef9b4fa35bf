#include "demo_area_kit.h"

#include "demo_area.h"
#include "demo_area_figure.h"

namespace demo_area {

std::vector<fixture::Chunk> accessory(
    uint32_t id, const std::vector<fixture::ModelJointSpec>& joints,
    const std::vector<std::vector<fixture::ModelStripSpec>>& parts, uint8_t r, uint8_t g,
    uint8_t b) {
  fixture::ModelChunkSpec spec;
  spec.joints = joints;
  for (const auto& strips : parts) {
    fixture::ModelPartSpec part;
    part.strips = strips;
    spec.parts.push_back(part);
  }
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}};
  set.images = {bordered(r, g, b)};
  return {{.type = 128, .id = id, .bytes = fixture::texture_set(set)},
          {.type = 132, .id = id, .bytes = fixture::model_chunk(spec)}};
}

// Recipe (ours): kind 205 (class 5), a dark brown pouch of 8 x 10 x 6 units on a lone joint;
// kind 166 (class 6), three thin grey cords hanging from its root, each four joints 6 units
// apart (joints 1-4, 5-8 and 9-12: the joints its point chains swing). Neither has motions.
std::vector<fixture::Chunk> hero_kit_chunks() {
  std::vector<fixture::Chunk> out =
      accessory(chunk_id(5, 205, 0), {{kNoParent, kJointType, 0, 0, 0}},
                {{box(0, {-4, -5, -3}, {4, 5, 3})}}, 50, 32, 20);
  std::vector<fixture::ModelJointSpec> joints = {{kNoParent, kJointType, 0, 0, 0}};
  std::vector<fixture::ModelStripSpec> strips;
  for (uint8_t cord = 0; cord < 3; ++cord) {
    const float x = 4.0f * (float(cord) - 1.0f);
    for (uint8_t k = 0; k < 4; ++k) {
      const uint8_t j = uint8_t(1 + cord * 4 + k);
      joints.push_back(
          {k == 0 ? uint8_t(0) : uint8_t(j - 1), kJointType, x, -6.0f * float(k), 0.0f});
      strips.push_back(box(j, {x - 0.5f, -6.0f * (k + 1), -0.5f}, {x + 0.5f, -6.0f * k, 0.5f}));
    }
  }
  for (fixture::Chunk& c : accessory(chunk_id(6, 166, 0), joints, {strips}, 70, 70, 74))
    out.push_back(std::move(c));
  return out;
}

// Recipe (ours): the hit shell (class 5, kind 0) that grows and fades on a struck joint: part 0
// a flat pale slab of 24 x 4 x 24 units, part 1 a taller one of 16 x 24 x 16, both on a lone
// joint, so whichever part the hit shows has a shape.
std::vector<fixture::Chunk> hit_shell_chunks() {
  return accessory(chunk_id(5, 0, 0), {{kNoParent, kJointType, 0, 0, 0}},
                   {{box(0, {-12, -2, -12}, {12, 2, 12})}, {box(0, {-8, -12, -8}, {8, 12, 8})}},
                   200, 200, 190);
}

// Recipe (ours): the static prop the demo road places (class 6, kind 0x14): a grey-brown block
// of 60 x 90 x 60 units standing on its lone joint.
std::vector<fixture::Chunk> road_prop_chunks() {
  return accessory(chunk_id(6, 0x14, 0), {{kNoParent, kJointType, 0, 0, 0}},
                   {{box(0, {-30, 0, -30}, {30, 90, 30})}}, 120, 104, 88);
}

// Recipe (ours): the hand prop (class 5, kind 0x2a), a pale blue rod of 4 x 4 x 28 units on its
// lone joint, reaching forward from the hand it hangs on.
std::vector<fixture::Chunk> hand_prop_chunks() {
  return accessory(chunk_id(5, 0x2a, 0), {{kNoParent, kJointType, 0, 0, 0}},
                   {{box(0, {-2, -2, -4}, {2, 2, 24})}}, 120, 160, 210);
}

}  // namespace demo_area
