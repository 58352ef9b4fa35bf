// Chain weapons: the path a wrap follows, its start, its placement and its frame.
#include <algorithm>
#include <cmath>

#include "class/c_jchain_internal.h"
#include "class/c_model.h"
#include "class/c_pchain_vec.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/chain_weapon.h"
#include "game/player/chain_weapon_internal.h"
#include "game/player/character_records.h"
#include "sdk/vu0_math.h"

using pchain::add;
using pchain::cross;
using pchain::scale;
using pchain::sub;

namespace chain_weapon {

namespace {

// How far the path shifts along its normal with each lap, so that a second lap does not lie on the
// first.
constexpr float kLapStep = 5.0f;
constexpr float kLeadOutStep = 0.1f;
constexpr uint32_t kNoLapOffset = 0x8;  // character's wrap flag

// The path points in world coordinates, into out; the count.
uint32_t world_points(const JointChain* chain, Vec4* out) {
  const ChainOwnerBlock& o = chain->owner;
  // The table holds 8 points; an owner that passes more gets the first 8.
  const uint32_t n = o.path ? std::min<uint32_t>(o.path_count, kChainPathPoints) : 0;
  // The scale is taken out of the target's matrix, so a scaled target does not stretch the path.
  // Without a matrix the points are already in world space.
  const Mat4 frame = o.target_matrix ? jchain::unscaled(*o.target_matrix) : Mat4{};
  for (uint32_t i = 0; i < n; ++i) {
    const Vec4 p = o.path.get()[i];
    if (o.target_matrix) {
      Vu0ApplyMatrix(out[i], frame, p);
    } else {
      out[i] = p;
    }
  }
  return n;
}

bool lap_allowed(const JointChain* chain) {
  GameObject* character = chain->owner.character.get();
  return character == nullptr || (pl_block_of(character)->wrap_flags & kNoLapOffset) == 0;
}

// Spaces the links before the path evenly on the line from the root to the first point. With first
// 1 and first path link 4 the step is a quarter, and joints 1-3 aim at 1/4, 2/4 and 3/4 of the
// way.
void lead_in(JointChain* chain, const Vec4& to) {
  const uint8_t fpl = chain->owner.first_path_link;
  if (fpl <= chain->first) return;
  const Vec4 root = chain->root.position;
  const float d = calc_vec_distance(root, to);
  Vec4 u;
  // With the root on the point there is no direction, and the old targets stay.
  if (!pchain::normalise(u, sub(to, root))) return;
  const float step = d / float(fpl - chain->first + 1);
  for (uint32_t j = chain->first; j < fpl && j <= chain->last; ++j) {
    const Vec4 t = add(root, scale(u, step * float(j - chain->first + 1)));
    chain->joints[j].spring_target = Vec4{t.x, t.y, t.z, 1.0f};
  }
}

void around(JointChain* chain, const Vec4* points, uint32_t n, bool lap) {
  const ChainOwnerBlock& o = chain->owner;
  Vec4 offset{};
  Vec4 normal{};
  // The normal comes from the first three points; with fewer, or with three in a line, all laps
  // lie on each other.
  const bool grows =
      lap && n >= 3 &&
      pchain::normalise(normal, cross(sub(points[2], points[1]), sub(points[0], points[1])));
  uint32_t i = o.path_start < n ? o.path_start : 0;
  // Stops at the link now joining; path links after it keep their earlier targets until their
  // turn.
  const uint32_t end =
      o.current_path_link < o.last_path_link ? o.current_path_link : o.last_path_link;
  for (uint32_t j = o.first_path_link; j <= end && j <= chain->last; ++j) {
    const Vec4 t = add(points[i], offset);
    chain->joints[j].spring_target = Vec4{t.x, t.y, t.z, 1.0f};
    i = i + 1 == n ? 0 : i + 1;
    // The shift grows just before the last point. With 4 points from start 0, the first three
    // links sit at points 0-2 unshifted, the next four at 3, 0, 1 and 2 shifted by 5, and then
    // point 3 comes at 10.
    if (grows && i == n - 1) offset = add(offset, scale(normal, kLapStep));
  }
}

// Extends the direction of the last two path targets, so it must run after around() has set them.
// With last path link 6 and last joint 8, joints 7 and 8 and the tip lie 0.1, 0.2 and 0.3 further
// on.
void lead_out(JointChain* chain) {
  const uint8_t lpl = chain->owner.last_path_link;
  if (lpl < 1 || lpl > chain->last) return;
  Vec4 u;
  if (!pchain::normalise(
          u, sub(chain->joints[lpl].spring_target, chain->joints[lpl - 1].spring_target)))
    return;
  u = scale(u, kLeadOutStep);
  Vec4 previous = chain->joints[lpl].spring_target;
  for (uint32_t j = lpl + 1; j <= chain->last; ++j) {
    previous = Vec4{previous.x + u.x, previous.y + u.y, previous.z + u.z, 1.0f};
    chain->joints[j].spring_target = previous;
  }
  chain->tip.spring_target = Vec4{previous.x + u.x, previous.y + u.y, previous.z + u.z, 1.0f};
}

// Raises the spring from 0 to 1 over 2 frames. wrap_follow takes the cleared blend flag as the
// sign to let the next link join.
void start_join(ChainLink& l) {
  l.spring = 0.0f;
  l.spring_from = 0.0f;
  l.spring_to = 1.0f;
  l.spring_frames = l.spring_total = 2;
  l.flags |= kLinkSpringBlend;
}

}  // namespace

uint8_t owner_kind(const JointChain* chain) {
  const GameObject* part = chain->owner.part.get();
  return part ? part->kind : 0;
}

void path_targets(JointChain* chain, bool lap) {
  // The old positions are saved before anything is moved, and the root is placed before lead_in()
  // measures from it. This happens even when there are no points and the targets stay unchanged.
  jchain::for_each_link(chain, kChainAll, [](ChainLink& l) { l.previous = l.position; });
  Vu0ApplyMatrix(chain->root.position, *chain->root.anchor, chain->root_offset);
  Vec4 points[kChainPathPoints];
  const uint32_t n = world_points(chain, points);
  if (n == 0) return;
  const uint8_t start = chain->owner.path_start < n ? chain->owner.path_start : 0;
  lead_in(chain, points[start]);
  around(chain, points, n, lap && lap_allowed(chain));
  lead_out(chain);
}

// Lays the path links in a straight line toward the starting point, spaced as their path targets
// are, so the wrap begins from a stretched chain.
void wrap_place(JointChain* chain, bool lap) {
  path_targets(chain, lap);
  Vec4 points[kChainPathPoints];
  const uint32_t n = world_points(chain, points);
  if (n == 0) return;
  const Model* m = chain->model.get();
  const Vec4 from =
      chain->first > 0 ? pchain::world_of(m, chain->first - 1u)->row[3] : chain->root.position;
  Vec4 r;
  if (!pchain::normalise(
          r, sub(points[chain->owner.path_start < n ? chain->owner.path_start : 0], from)))
    return;
  const ChainOwnerBlock& o = chain->owner;
  for (uint32_t j = o.first_path_link; j <= o.last_path_link && j <= chain->last; ++j) {
    ChainLink& l = chain->joints[j];
    // Runs from first to last because each link needs its successor's target still on the path and
    // its predecessor already placed. Its own target is overwritten only after the distance is
    // taken.
    const float d = calc_vec_distance(l.spring_target, l.successor->spring_target);
    const Vec4 p = add(*l.predecessor, scale(r, d));
    l.position = l.spring_target = Vec4{p.x, p.y, p.z, 1.0f};
  }
  ChainLink& tip = chain->tip;
  const Vec4 p = add(*tip.predecessor, scale(r, tip.length));
  tip.position = tip.spring_target = Vec4{p.x, p.y, p.z, 1.0f};
}

void wrap_start(JointChain* chain, void (*place)(JointChain*)) {
  chain->flags |= kChainWrapping | kChainVolumesOffWrap;
  chain->mode = kChainModeWrap;
  // Set before the placement, since around() gives targets only up to this link; the first two
  // path links thus start on the path.
  chain->owner.current_path_link = uint8_t(chain->owner.first_path_link + 1);
  place(chain);
  // All springs go to full strength first; start_join() then takes the joining link back to 0, so
  // it has to come last.
  jchain::for_each_link(chain, kChainJoints, [](ChainLink& l) {
    l.spring = 1.0f;
    l.flags &= ~kLinkSpringBlend;
  });
  chain->tip.spring = 1.0f;
  chain->tip.flags &= ~kLinkSpringBlend;
  if (chain->owner.current_path_link <= chain->last)
    start_join(chain->joints[chain->owner.current_path_link]);
}

void wrap_follow(JointChain* chain, const Vec4* plane) {
  ChainOwnerBlock& o = chain->owner;
  for (uint32_t j = chain->first; j <= chain->last; ++j) {
    ChainLink& l = chain->joints[j];
    chain_link_blend_spring_step(&l);
    // Links up to the joining one go to their targets unconstrained; those after it are still tied
    // to their neighbours and the ground.
    if (j > o.current_path_link) chain_link_constrain(&l, plane);
    chain_link_pull_to_target(&l);
  }
  chain_link_blend_spring_step(&chain->tip);
  chain_link_constrain(&chain->tip, plane);
  chain_link_pull_to_target(&chain->tip);
  // A second pass, so that each link is written and turned with all positions of this frame final.
  for (uint32_t j = chain->first; j <= chain->last; ++j) {
    chain_link_write_position(&chain->joints[j]);
    chain_link_orient(&chain->joints[j]);
  }
  // At most one link joins per frame, and only once the current one has finished its blend. The
  // index ends one past the last path link, or one past the last joint if that comes first.
  if (o.current_path_link <= o.last_path_link && o.current_path_link <= chain->last &&
      (chain->joints[o.current_path_link].flags & kLinkSpringBlend) == 0) {
    ++o.current_path_link;
    if (o.current_path_link <= o.last_path_link && o.current_path_link <= chain->last)
      start_join(chain->joints[o.current_path_link]);
  }
}

}  // namespace chain_weapon

using namespace chain_weapon;

void chain_wrap_place(JointChain* chain) { wrap_place(chain, true); }
// The part set wraps without the lap offset, so its laps share the same points.
void chain_part_wrap_place(JointChain* chain) { wrap_place(chain, false); }
void chain_wrap_start(JointChain* chain) { wrap_start(chain, chain_wrap_place); }
void chain_part_wrap_start(JointChain* chain) { wrap_start(chain, chain_part_wrap_place); }

void chain_wrap_path(JointChain* chain, Vec4* points, uint8_t count) {
  ChainOwnerBlock& o = chain->owner;
  // With no matrix the points count as world points, and chain_wrap_step skips its target test
  // instead of going slack. The count is not limited here; world_points() caps it at 8.
  o.target = nullptr;
  o.target_matrix = nullptr;
  o.path = points;
  o.path_count = count;
  o.path_start = 0;
  chain_wrap_start(chain);
}

void chain_wrap_step(JointChain* chain, const Vec4* plane) {
  const ChainOwnerBlock& o = chain->owner;
  // A target that is gone ends the wrap on this frame, before its matrix is read.
  if (o.target_matrix && !obj_is_valid(o.target.get())) return chain_slacken(chain);
  path_targets(chain, true);
  wrap_follow(chain, plane);
}

void chain_part_wrap_step(JointChain* chain, const Vec4* plane) {
  // Unlike the main set, a wrap without a valid target always goes slack, matrix or not.
  if (!obj_is_valid(chain->owner.target.get())) return chain_part_slacken(chain);
  path_targets(chain, false);
  wrap_follow(chain, plane);
}
