// One frame of the joint bodies of a model whose eight joints have all broken loose, each a
// piece of 64 hull points tumbling onto a flat floor.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "sdk/vu0_math.h"

namespace {

// Fixed console-memory addresses for the chunk, the model, its buffer and the body set. Whatever
// is written at one must end before the next begins, so more joints or points may call for wider
// spacing.
constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00400000;
constexpr uint32_t kBufferAt = 0x00500000;
constexpr uint32_t kSetAt = 0x00700000;
constexpr uint8_t kJoints = 8;

// Stands in for stage geometry with an endless floor at y = 0, so the cost of a real collision
// search stays out of the figure.
int32_t floor_test(CollisionBody* body, CollisionWorld*, Vec4* hit, Vec4* plane, uint32_t*) {
  const Vec4 a = body->start, b = body->end;
  // A path counts only if it starts on or above the floor and ends below it. Past this test a.y >=
  // 0 > b.y, so the divisor that follows is above zero.
  if (!(a.y >= 0 && b.y < 0)) return 0;
  // A fall from y = 3 to y = -1 gives t = 3 / 4, and the hit lies three quarters of the way along
  // in x and z.
  const float t = a.y / (a.y - b.y);
  *hit = Vec4{a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t, 1};
  *plane = Vec4{0, 1, 0, 0};
  return 1;
}

Model* build() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) return nullptr;
  fixture::ModelChunkSpec spec;
  spec.parts.clear();
  for (uint8_t j = 0; j < kJoints; ++j) {
    // Joint 0 stands 100 up with 255 as its parent, and the others hang from it at steps of 40 in
    // x.
    spec.joints.push_back({uint8_t(j ? 0 : 255), 0, j ? 40.0f * j : 0.0f, j ? 0.0f : 100.0f, 0});
    fixture::ModelStripSpec s;
    for (int i = 0; i < 64; ++i) {  // a 4 x 4 x 4 grid of points 10 apart: none merge
      // Point 37 of joint j lands at (40j + 10, 110, 20). Each grid starts at its joint's bind
      // position and is 30 wide, so neighbours 40 apart do not overlap.
      s.positions.insert(s.positions.end(), {40.0f * j + 10 * (i & 3), 100.0f + 10 * ((i >> 2) & 3),
                                             10.0f * (i >> 4)});
      s.joint_pairs.insert(s.joint_pairs.end(), {uint8_t(4 * j), uint8_t(4 * j)});
      s.weights.push_back(31);
    }
    s.vertices = 64;
    fixture::ModelPartSpec piece;
    piece.groups = 0x80;
    piece.strips = {s};
    spec.parts.push_back(piece);
  }
  const fixture::Bytes bytes = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), bytes.data(), bytes.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kBufferAt, 0);
  Mat4* world = emu::to_ptr<Mat4>(m->world);
  for (uint32_t j = 0; j < m->joint_count; ++j) {  // the bind pose
    const ModelJoint* joint = model_joint(m, j);
    // A parent must come before its children, as its world matrix is read here. Joint 0's parent,
    // 255, is not below 0, so it takes the model's root instead.
    Vu0MultiplyMatrix(world[j], joint->parent < j ? world[joint->parent] : m->root, joint->local);
  }
  return m;
}

void BM_JointBodiesEightPiecesOf64Points(benchmark::State& state) {
  Model* m = build();
  if (!m) {
    state.SkipWithError("console memory full");
    return;
  }
  static const CollisionQueryHooks hooks{nullptr, floor_test};
  collision_set_query_hooks(&hooks);
  auto* set = emu::to_ptr<JointBodySet>(kSetAt);
  jbody_setup(set, kSetAt + sizeof(JointBodySet), m, 5, 0);
  for (auto _ : state) {
    // A piece that is inactive or has come to rest is kicked again before the update, or later
    // passes would time idle bodies. The kicks fall inside the timed loop and count towards the
    // figure.
    for (uint32_t j = 0; j < kJoints; ++j)
      if (!jbody_is_active(set, j) || jbody_is_resting(set, j)) jbody_kick_random(set, j);
    jbody_update(set);
    benchmark::ClobberMemory();
  }
  // Takes the floor away again, so that benchmarks run later in the same process do not collide
  // with it.
  collision_set_query_hooks(nullptr);
}
BENCHMARK(BM_JointBodiesEightPiecesOf64Points)->Unit(benchmark::kMicrosecond);

}  // namespace
