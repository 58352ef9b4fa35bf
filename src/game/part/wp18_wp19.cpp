/*
 * Runs three short bursts of hit volume that count as the player's attacks: a column in front of a
 * struck character, a column hanging from a point, and a group of pieces rising from the ground.
 * Each spawn call makes a part of the player's and then sets its owner, position or type, which
 * the init step reads on the part's first run. Init sets up the volumes and loads the attack row,
 * and main counts frames until the part goes. The two columns strike from init on, while the
 * pieces each step through a small state machine and switch on shared volumes once grown.
 */
#include "game/part/wp18_wp19.h"

#include <algorithm>
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect2/fx27.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

// The work has to fit the size reserved for this kind; pieces_work checks the descriptor's size
// again at run time before it casts.
static_assert(sizeof(Wp19Work) <= kRisingPiecesWork);

namespace {

constexpr const char* kModule = "game\\part\\wp18_wp19";

constexpr uint8_t kPoolBursts = 7;
constexpr uint8_t kNoAsset = 0xff;
constexpr uint8_t kHitKindBody = 5;
constexpr uint8_t kHitKindPierce = 10;
constexpr uint32_t kColumnVolumeFlags = 0x100000;

// One-row tables: the column in front of a struck character (row 56), the hanging column (58)
// and the rising pieces (60).
constexpr AttackRecord kColumnRows[] = {
    {0x38, 2, 0x64, 0, 0x5a, 0x00, 0x01, 0x00, 0x02, 0xffffffff, 0x701, 0x2000080},
    kAttackEnd,
};
constexpr AttackRecord kHangingRows[] = {
    {0x3a, 8, 0x258, 6, 0x3c, 0x00, 0x03, 0x03, 0x01, 0xffffffff, 0x8000601, 0x4000080},
    kAttackEnd,
};
constexpr AttackRecord kPiecesRows[] = {
    {0x3c, 2, 0x258, 0x14, 0x3c, 0x00, 0x02, 0x03, 0x02, 0xffffffff, 0x701, 0x8000080},
    kAttackEnd,
};

// The row is the player's: it is loaded as a part of the player's, so that it takes the player's
// side and damage scale whatever the part hangs on. Its volumes strike from then on.
template <size_t N>
void load_players_row(PartObject* p, const AttackRecord (&table)[N]) {
  // The owner is swapped just for the load and put back, since column_object later reads the
  // struck character from it. Without a player the row is loaded under the part's own owner.
  const emu::cptr<GameObject> kept = p->owner;
  if (GameObject* player = obj_player()) p->owner = player;
  part_hit_window(p, 1, 1, part_table_copy(table), table[0].id);
  p->owner = kept;
}

// Routine 3 at its second step: the part is freed at once, without its fade.
void destroy_now(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineFree);
  // Written after the routine change, so that the second step is what the free routine finds.
  p->state = 1;
}

// ---- The column in front of a struck character.
constexpr uint8_t kColumnFrames = 48;
constexpr PartVolume kColumn{
    0, 4, 1, {0, 0, 100, 1}, 100.0f, {0, 300, 100, 1}, 75.0f, kHitKindBody, kColumnVolumeFlags};

// The struck character the column stands in front of, while it lives and is not ending.
GameObject* column_object(const PartObject* p) {
  GameObject* o = p->owner.get();
  // The checks run in this order because the routine may be read only from an object that is still
  // valid. The owner being the part itself counts as no object.
  if (o == nullptr || o == p || !obj_is_valid(o)) return nullptr;
  if (o->routine == kRoutineEnd || o->routine == kRoutineFree) return nullptr;
  return o;
}

void column_init(PartObject* p) {
  GameObject* object = column_object(p);
  if (object == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  // The volume is set up on the struck character's own frame, so it moves and turns with them.
  // That is also why main asks for the character again in each frame.
  part_volume_setup(p, kColumn, part_world_frame(object));
  load_players_row(p, kColumnRows);
  hit_volume_activate_all(p);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

void column_main(PartObject* p) {
  // The volume hangs on the struck character's model: once that is gone, so is the column.
  if (column_object(p) == nullptr) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The test is for equality, so it relies on sub_state starting at 0: the part goes in its 48th
  // main frame.
  if (++p->sub_state == kColumnFrames) destroy_now(p);
}

// ---- The column hanging from a point.
constexpr uint8_t kHangingFrames = 20;
struct HangingWork {
  Vec4 top, bottom;
  Mat4 frame;
};
static_assert(sizeof(HangingWork) <= kColumnPartWork);

// Gives null unless the kind's descriptor reserves enough room, so a part with smaller extra work
// ends at init and is never written past its end.
HangingWork* hanging_work(PartObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(HangingWork)) return nullptr;
  return reinterpret_cast<HangingWork*>(p->extra_work.get());
}

void hanging_init(PartObject* p) {
  HangingWork* w = hanging_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  w->top = Vec4{0, 0, 0, 1};
  w->bottom = Vec4{0, -500, 0, 1};
  Vu0IdentityMatrix(w->frame);
  // The position is copied here once; moving the part later does not move the column. The volume
  // runs from that point 500 straight down, since the frame has no rotation.
  w->frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
  hit_volume_setup(p, 0, 5, 1, &w->frame, 110.0f, &w->top, 110.0f, &w->bottom, kHitKindPierce,
                   kHitAttacker);
  load_players_row(p, kHangingRows);
  hit_volume_activate_all(p);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

void hanging_main(PartObject* p) {
  if (++p->step == kHangingFrames) destroy_now(p);
}

// ---- The rising pieces.
constexpr uint8_t kPieceCounts[3] = {5, 8, 14};
// The order lists turn a step number into a piece number, which is also its joint. Type 0 uses
// five of its pieces and leaves out 3 and 5, whose masks are 0.
constexpr uint8_t kOrder0[] = {0, 1, 2, 4, 6};
constexpr uint8_t kOrder1[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint8_t kOrder2[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr const uint8_t* kOrders[3] = {kOrder0, kOrder1, kOrder2};
// Bit s of a piece's mask switches on volume s of the same type. In type 0, piece 4 has mask 4, so
// volume 2, the one on joint 4; in type 1, piece 4 has mask 10, so volumes 1 and 3.
constexpr uint8_t kMasks[3][14] = {
    {1, 1, 1, 0, 4, 0, 2},
    {3, 3, 1, 2, 10, 8, 12, 4},
    {1, 1, 1, 3, 3, 3, 1, 9, 6, 6, 6, 12, 8, 8},
};
constexpr uint32_t kRiseSounds[3] = {0x25001204, 0x28001204, 0x2b001204};
constexpr float kStartScale = 1.55f;
constexpr float kSpread[3] = {0.1f, 0.15f, 0.3f};
constexpr float kFlat = 0.1f;
constexpr float kProbeLift = 100.0f;
constexpr float kGroundReach = 300.0f;
// Both ends fit the slowest piece, with a delay of 17 and a life of 32: its volumes come on in
// frame 25 and it is hidden in frame 58. A longer delay, growth or life in piece_row has to be
// checked against these two.
constexpr uint16_t kVolumesEnd = 30;
constexpr uint16_t kBurstEnd = 69;
constexpr uint8_t kBurstRow = 60;

struct PieceRow {
  uint8_t delay, grow, life;
};
// Pieces 0-2, 3-8 and 9 on (a model with more pieces than the table knows gives them the row of
// the last ones).
PieceRow piece_row(uint32_t i) {
  if (i <= 2) return {1, 5, 15};
  if (i <= 8) return {5, 5, 20};
  return {10, 5, 25};
}

struct PieceVolume {
  int8_t joint;  // -1: none
  float radius;
  Vec4 point;
};
constexpr PieceVolume kPieceVolumes[3][4] = {
    {{0, 130, {-33, 50, 18, 1}}, {6, 95, {10, 60, -9, 1}}, {4, 95, {-12, 67, 4, 1}}, {-1, 0, {}}},
    {{0, 130, {-33, 90, 18, 1}},
     {3, 130, {-10, 80, 50, 1}},
     {7, 130, {40, 80, -14, 1}},
     {5, 130, {-20, 80, -20, 1}}},
    {{0, 190, {-20, 130, 50, 1}},
     {9, 190, {-80, 120, -30, 1}},
     {10, 190, {-60, 120, 0, 1}},
     {13, 180, {40, 120, -60, 1}}},
};

Wp19Work* pieces_work(PartObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(Wp19Work)) return nullptr;
  return reinterpret_cast<Wp19Work*>(p->extra_work.get());
}

// Takes bits 8-10 of the random word, which gives 0 to 7.
uint8_t random_0_7() { return uint8_t((frand_step(g_System.fast_random[0]) >> 8) & 7); }

void piece_show(Model* m, uint32_t i, bool shown) {
  if (m == nullptr || i >= m->part_count) return;
  if (ModelPart* part = model_part(m, i))
    part->flags = shown ? part->flags & ~kPartHidden : part->flags | kPartHidden;
}

bool piece_shown(const Model* m, uint32_t i) {
  const ModelPart* part = m != nullptr && i < m->part_count ? model_part(m, i) : nullptr;
  return part != nullptr && (part->flags & kPartHidden) == 0;
}

Vec4 joint_point(const Model* m, uint32_t j, const Vec4& fallback) {
  const Mat4* w = m != nullptr && j < m->joint_count ? model_world_matrix(m, j) : nullptr;
  return w ? Vec4{w->row[3].x, w->row[3].y, w->row[3].z, 1.0f} : fallback;
}

// Multiplies the axis in place, so repeated calls compound. The pieces depend on this: flattened
// once at init, they grow by one factor a frame.
void scale_y_axis(Model* m, uint32_t j, float f) {
  if (m == nullptr || j >= m->joint_count) return;
  Vec4& y = model_joint(m, j)->local.row[1];
  y.x *= f;
  y.y *= f;
  y.z *= f;
}

// Every joint hangs straight on the model's world matrix with its own local matrix.
void pieces_pose(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (Model* m = p->model.get())
    for (uint32_t j = 0; j < m->joint_count; ++j)
      if (Mat4* w = model_world_matrix(m, j))
        Vu0MultiplyMatrix(*w, m->root, model_joint(m, j)->local);
  part_hit_volumes_update(p);
}

void pieces_init(PartObject* p) {
  Wp19Work* w = pieces_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  p->frame_hook = obj_code_register(pieces_pose);
  p->fade = 0;
  p->kind_word = 0;
  Model* m = p->model.get();
  const uint32_t pieces = m ? std::min<uint32_t>(m->part_count, kWp19Pieces) : 0;
  for (uint32_t i = 0; i < pieces; ++i) {
    const PieceRow r = piece_row(i);
    Wp19Piece& e = w->piece[i];
    // The random part spreads the pieces out: the first row starts after 1 to 8 frames and the
    // last after 10 to 17.
    e.delay = uint8_t(r.delay + random_0_7());
    e.grow = r.grow;
    e.life = uint8_t(r.life + random_0_7());
    e.state = 0;
    e.scale = kStartScale;
    piece_show(m, i, false);
  }
  // Every joint is pressed to a tenth of its height. Five growth frames at 1.55 multiply that by
  // about 8.95, so a piece ends at roughly 0.89 of its modelled height.
  if (m != nullptr)
    for (uint32_t j = 0; j < m->joint_count; ++j) scale_y_axis(m, j, kFlat);
  // The type is limited to 0-2 and written back before it is used, because the later steps index
  // their tables with it unchecked.
  const uint8_t type = w->type < 3 ? w->type : 2;
  w->type = type;
  w->count = kPieceCounts[type];
  for (uint32_t s = 0; s < 4; ++s) {
    const PieceVolume& v = kPieceVolumes[type][s];
    // Type 0 has three volumes, its fourth entry being marked -1. A joint the model lacks is
    // passed over as well, and that volume is not set up.
    if (v.joint < 0 || m == nullptr || uint32_t(v.joint) >= m->joint_count) continue;
    hit_volume_setup(p, s, 1, 1, model_world_matrix(m, uint32_t(v.joint)), v.radius, &v.point,
                     v.radius, &v.point, kHitKindPierce, kHitAttacker);
  }
  load_players_row(p, kPiecesRows);
  // Loading the row sets the volumes striking; they stay down until a piece has grown.
  hit_volume_deactivate_all(p);
  p->routine = kRoutineMain;
}

// The rise sound of the burst: only the instance at yaw 0 of the four plays it.
void rise_sound(const PartObject* p, const Wp19Work& w, const Vec4& at) {
  if (p->angles.y != 0) return;
  se_request(kRiseSounds[w.type], 0, &at, 0, 0, 0, 0);
}

void piece_step(PartObject* p, Wp19Work& w, uint32_t order_index) {
  const uint8_t e = kOrders[w.type][order_index];
  if (e >= kWp19Pieces) return;
  Wp19Piece& piece = w.piece[e];
  Model* m = p->model.get();
  // Step 0 is piece 0 in each order list; it alone plays the rise sound, so an instance sounds
  // once.
  const bool first = order_index == 0;
  switch (piece.state) {
    case 0: {
      Vec4 probe = joint_point(m, e, p->position);
      probe.y += kProbeLift;
      float ground = probe.y;
      const bool found =
          collision_ground_height(collision_world_get(), probe, &ground, nullptr) == 0;
      // A piece with no ground below, or ground more than 300 above or below the part, goes to
      // state 5. It keeps the same timing there but is never shown.
      piece.state = found && std::fabs(ground - p->position.y) <= kGroundReach ? 1 : 5;
      if (piece.state == 1 && m != nullptr && e < m->joint_count)
        model_joint(m, e)->local.row[3].y = ground - p->position.y;
      break;
    }
    case 1:
      if (piece.delay > 0) {
        --piece.delay;
        break;
      }
      piece_show(m, e, true);
      fx27_spawn_weapon_b(w.type, joint_point(m, e, p->position), p, 0);
      if (first) rise_sound(p, w, joint_point(m, e, p->position));
      // Type 0 varies evenly around the start scale, 1.5 to 1.6; the others only go up, to 1.7 and
      // 1.85. The factor is applied five times, so 1.85 ends at about 2.2 times the modelled
      // height.
      piece.scale = kStartScale + (w.type == 0 ? (float(rand_real2()) - 0.5f) * kSpread[0]
                                               : float(rand_real2()) * kSpread[w.type]);
      piece.state = 2;
      break;
    case 2:
      if (piece.grow > 0) {
        --piece.grow;
        scale_y_axis(m, e, piece.scale);
        break;
      }
      // A piece from state 5 passes through here still hidden and switches nothing on. Pieces can
      // share a volume, which the first of them to finish growing activates.
      if (piece_shown(m, e))
        for (uint32_t s = 0; s < 4; ++s)
          if (kMasks[w.type][e] & (1u << s)) part_volume_set(p, s, true);
      piece.state = 3;
      break;
    case 3:
      if (piece.life > 0) {
        --piece.life;
        break;
      }
      piece_show(m, e, false);
      piece.state = 4;
      break;
    case 5:
      if (piece.delay > 0) {
        --piece.delay;
        break;
      }
      // With no ground under the first piece the sound is played at the player instead, so the
      // burst is still heard.
      if (first)
        if (GameObject* player = obj_player()) rise_sound(p, w, player->position);
      piece.state = 2;
      break;
    default:
      break;
  }
}

void pieces_main(PartObject* p) {
  Wp19Work* w = pieces_work(p);
  if (w == nullptr) return;
  // The state keeps the opening effect to the first main frame.
  if (p->state == 0) {
    fx27_spawn_weapon_a(p, w->type);
    p->state = 1;
  }
  const uint32_t pieces = p->model ? std::min<uint32_t>(p->model->part_count, kWp19Pieces) : 0;
  for (uint32_t i = 0; i < w->count; ++i)
    if (kOrders[w->type][i] < pieces) piece_step(p, *w, i);
  ++p->fade;
  // This comes after the pieces are stepped, so it also takes down a volume switched on in the
  // same frame.
  if (p->fade == kVolumesEnd) hit_volume_deactivate_all(p);
  if (p->fade > kBurstEnd) part_go_routine(p, kRoutineEnd);
}

}  // namespace

void wp18_run(GameObject* part) { part_kind_step(part, column_init, column_main); }
void wp1a_run(GameObject* part) { part_kind_step(part, hanging_init, hanging_main); }
void wp19_run(GameObject* part) { part_kind_step(part, pieces_init, pieces_main); }

GameObject* wp18_spawn(GameObject* object) {
  PartObject* p = part_spawn(obj_player(), 0x18, 0, kNoAsset, kPoolBursts, 0);
  if (p == nullptr) return nullptr;
  // The part is made as the player's and then handed to the struck character, whom the init step
  // expects as owner; load_players_row brings the player back for the attack row.
  p->owner = object;
  return p;
}

GameObject* wp1a_spawn(const Vec4& point) {
  PartObject* p = part_spawn(obj_player(), 0x1a, 0, kNoAsset, kPoolBursts, 0);
  if (p == nullptr) return nullptr;
  p->position = point;
  return p;
}

void wp19_spawn(const Vec4& point, int32_t angle, int32_t type) {
  PartObject* p = part_spawn(obj_player(), 0x19, 0, 3, kPoolBursts, 1);
  if (p == nullptr) return;
  p->flags &= ~kObjCastsShadow;
  if (Model* m = p->model.get()) m->flags |= 0xc;
  p->part_key = 0;
  p->angles.y = int16_t(angle);
  p->position = point;
  // A type outside 0-2 becomes 2. It has to be stored before the part's first step, which picks
  // the volumes and piece count by it.
  if (Wp19Work* w = pieces_work(p)) w->type = uint8_t(type >= 0 && type < 3 ? type : 2);
}
