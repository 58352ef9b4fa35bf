// Rebuilding a chain's joints from its points, so that the skin follows the simulation.
#include "class/c_pchain.h"
#include "class/c_pchain_vec.h"
#include "sdk/vu0_math.h"

using namespace pchain;

namespace {

// The rotation rows of the joint on link i (from point i - 1 to point i) under the parent's axes
// P; false when the link or a cross product is too short to give a direction.
bool link_axes(int32_t type, const Vec4& from, const Vec4& to, const Mat4& P, Vec4& X, Vec4& Y,
               Vec4& Z) {
  const Vec4 down = sub(from, to);  // p[i-1] - p[i]
  const Vec4 along = sub(to, from);
  switch (type) {
    case 10:
    case 11:
      if (!normalise(Z, along) || !normalise(X, cross(P.row[1], Z))) return false;
      Y = cross(Z, X);
      return true;
    case 12:
      if (!normalise(X, along) || !normalise(Y, cross(P.row[2], X))) return false;
      Z = cross(X, Y);
      return true;
    case 13:
      if (!normalise(X, down) || !normalise(Y, cross(P.row[2], X))) return false;
      Z = cross(X, Y);
      return true;
    case 14:
      if (!normalise(Z, down) || !normalise(Y, cross(Z, P.row[0]))) return false;
      X = cross(Y, Z);
      return true;
    default:
      if (!normalise(Y, down) || !normalise(Z, cross(P.row[0], Y))) return false;
      X = cross(Y, Z);
      return true;
  }
}

// Turns the joint so that its rest direction toward its child (V) lies along the simulated link.
void rest_pose_correct(Mat4& world, const Vec4& rest) {
  Vec4 V, B;
  if (!normalise(V, scale(rest, -1.0f))) return;
  if (!normalise(B, cross(Vec4{1.0f, 0.0f, 0.0f, 0.0f}, V))) return;
  const Vec4 A = cross(V, B);
  Mat4 M, inverse;
  Vu0SetMatrixRows(M, A, V, B, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
  Vu0InvertRigidMatrix(inverse, M);
  Vu0MultiplyMatrix(world, world, inverse);
}

void skin(Model* model, uint32_t joint, Mat4* skinning) {
  if (skinning == nullptr) return;
  Vu0MultiplyMatrix(skinning[joint], *world_of(model, joint),
                    model_joint(model, joint)->inverse_bind);
}

}  // namespace

void pchain_write_joints(Model* model, const JointConstraintRecord* row, PointChainHeader* h) {
  if (h == nullptr || !pchain_row_fits(model, row)) return;
  const Vec4* p = emu::to_ptr<Vec4>(h->positions);
  const int32_t count = int32_t(h->count);
  Mat4* skinning = skinning_of(model);
  for (int32_t i = 1; i < count; ++i) {
    const uint32_t J = uint32_t(pchain_joint_of(row, i - 1));
    Mat4& world = *world_of(model, J);
    Vec4 X, Y, Z;
    // Points on one spot have no direction: the joint keeps its last turn and only moves.
    const bool turned = link_axes(row->type, p[i - 1], p[i], parent_world(model, J), X, Y, Z);
    if (turned) {
      world.row[0] = Vec4{X.x, X.y, X.z, 0.0f};
      world.row[1] = Vec4{Y.x, Y.y, Y.z, 0.0f};
      world.row[2] = Vec4{Z.x, Z.y, Z.z, 0.0f};
    }
    world.row[3] = Vec4{p[i - 1].x, p[i - 1].y, p[i - 1].z, 1.0f};
    if (turned && row->type <= 9 && count > 2) {
      const bool last_joint = i - 1 >= count - 2;
      const uint32_t child = last_joint ? J : uint32_t(pchain_joint_of(row, i));
      rest_pose_correct(world, rest_offset(model, child));
    }
    skin(model, J, skinning);
  }
  // The joints below a type-4 or type-5 chain follow it.
  if (row->type == 4 || row->type == 5) {
    const int32_t n = pchain_joint_count(row);
    for (uint32_t j = uint32_t(pchain_joint_of(row, n - 1)) + 1; j < model->joint_count; ++j) {
      Vu0MultiplyMatrix(*world_of(model, j), parent_world(model, j), model_joint(model, j)->local);
      skin(model, j, skinning);
    }
  }
}
