// The class-5 object that carries a broken-off part: on its first frame its pieces leave the
// enemy's bones and fly apart; each falls, spinning, until it drops below the enemy's height.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em00_broken_part.h"
#include "game/object/object_descriptor.h"

namespace {

constexpr uint32_t kRowHidden = 0x8000000;
constexpr uint16_t kJointNotBlendedFlag = 0x1;
constexpr uint16_t kObjStepsDrawn = 0x6;
constexpr float kGravity = -0.5f, kLift = 3.0f, kSpeed = 5.0f, kSpeedRandom = 3.0f;

// Velocity and spin are added once per call of fly, so both are amounts per step, with angles at
// 4096 to the turn.
struct Piece {
  Vec4 velocity;
  int16_t spin[3];
  uint8_t hidden;
  uint8_t pad[9];
};
// Laid over the carrier's extra work. Release never clears the hidden bytes, so flying pieces rely
// on that block starting as zeros.
struct Pieces {
  Piece piece[kBrokenRows];
  float floor_height;  // the enemy's height when the pieces left it
};
static_assert(sizeof(Pieces) <= kBrokenPiecesWork);

Pieces* pieces_of(GameObject* o) { return reinterpret_cast<Pieces*>(o->extra_work.get()); }

// Both marks are needed: the byte stops fly from moving the piece, the flag hides the model part.
void hide(Model* m, Pieces* p, uint32_t row) {
  p->piece[row].hidden = 1;
  if (row < m->part_count) model_part(m, row)->flags |= kRowHidden;
}

// Each piece of the object's own part keeps its place, takes the enemy's yaw and no parent, and
// is thrown away from the bone it hung on.
void release(GameObject* o, Model* m, Pieces* p) {
  GameObject* enemy = o->owner.get();
  const Model* body = enemy != nullptr ? enemy->model.get() : nullptr;
  const int16_t yaw = enemy != nullptr ? enemy->angles.y : o->angles.y;
  p->floor_height = enemy != nullptr ? enemy->position.y : o->position.y;
  const BrokenRows rows = kBrokenPartRows[o->number & 1];
  for (uint32_t r = 0; r < kBrokenRows; ++r) {
    if (r < rows.first || r > rows.last) {
      hide(m, p, r);
      continue;
    }
    const BreakJoint& bj = kBreakPartJoints[r];
    // This check is what lets fly index the joint without testing it again.
    if (bj.joint >= m->joint_count) {
      hide(m, p, r);
      continue;
    }
    ModelJoint* j = model_joint(m, bj.joint);
    const Vec4 at = model_world_matrix(m, bj.joint)->row[3];
    Vec4 from = at;
    if (body != nullptr && bj.bone < body->joint_count)
      from = model_world_matrix(body, bj.bone)->row[3];
    Vec4 d{at.x - from.x, at.y - from.y, at.z - from.z, 0.0f};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Dividing by the length makes the throw 5 units plus a random share of 3, however far the
    // piece sat from its bone. With d = (0, 3, 4) and a random term of 0 the factor is 1, so the
    // velocity is (0, 6, 4) after the lift. A zero length leaves the lift alone.
    const float speed = (kSpeed + kSpeedRandom * float(rand_real2())) / (len > 0.0f ? len : 1.0f);
    Piece& piece = p->piece[r];
    piece.velocity = Vec4{d.x * speed, d.y * speed + kLift, d.z * speed, 0.0f};
    for (int16_t& s : piece.spin) s = int16_t(rand_int32() & 255);
    j->angles[0] = 0;
    j->angles[1] = yaw;
    j->angles[2] = 0;
    calc_rot_matrix_xyz(j->local, AngleVec{0, yaw, 0});
    j->local.row[3] = Vec4{at.x, at.y, at.z, 1.0f};
    // The local matrix now holds a world position, so the parent must be the identity or the piece
    // would be moved twice.
    j->parent_matrix = emu::to_addr(&m->identity);
    j->flags |= kJointNotBlendedFlag;
  }
}

// Height is tested before the move, so a piece sinks below the floor in one call and is hidden in
// the next. The result is false once no piece is left flying.
bool fly(Model* m, Pieces* p) {
  bool any = false;
  for (uint32_t r = 0; r < kBrokenRows; ++r) {
    Piece& piece = p->piece[r];
    if (piece.hidden) continue;
    ModelJoint* j = model_joint(m, kBreakPartJoints[r].joint);
    Vec4& at = j->local.row[3];
    if (at.y < p->floor_height) {
      hide(m, p, r);
      continue;
    }
    any = true;
    at.x += piece.velocity.x;
    at.y += piece.velocity.y;
    at.z += piece.velocity.z;
    piece.velocity.y += kGravity;
    // The mask wraps a full turn: 4000 + 200 becomes 104.
    for (int i = 0; i < 3; ++i) j->angles[i] = int16_t((j->angles[i] + piece.spin[i]) & 0xfff);
    // The position shares the matrix with the rotation, so it is saved over the rebuild and put
    // back.
    const Vec4 keep = at;
    calc_rot_matrix_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
    j->local.row[3] = keep;
  }
  return any;
}

}  // namespace

// The first call only releases the pieces; flight starts with the next. Without a model or work
// block the object ends at once.
void em00_broken_part_main(GameObject* o) {
  Model* m = o->model.get();
  Pieces* p = pieces_of(o);
  if (m == nullptr || p == nullptr) {
    o->routine = kRoutineEnd;
    enemy_state_set(o, 0);
    return;
  }
  if (o->state == 0) {
    release(o, m, p);
    o->state = 1;
    return;
  }
  if (!fly(m, p)) {
    o->routine = kRoutineEnd;
    enemy_state_set(o, 0);
  }
}

void em00_broken_part_init(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kObjStepsDrawn;
  o->target_class = 0;
}
