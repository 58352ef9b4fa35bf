// Kind 0xaa: the three pieces the archer carries. Key 0 is the bow, whose string it draws as two
// lines from end A over the middle to end B; the middle follows the drawing hand and twangs once
// the arrow is loosed. Keys 1 and 2 are plain pieces.
#include <cstring>

#include "base/calc.h"
#include "class/c_model_ops.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpa_parts.h"
#include "game/part/wpab.h"
#include "game/stage/area_state.h"

namespace {

static_assert(sizeof(BowWork) == kBowPartWork);

struct JointRow {
  int16_t mesh_part;
  uint8_t bone;
  Vec4 offset;
  int16_t ax, ay, az;
};
constexpr JointRow kJointTable[3] = {
    {0, 24, {9.04f, -1.87f, 0.0f, 1.0f}, 0, 0, 0},
    {1, 0, {0, 0, 0, 1}, 0, 0, 0},
    {2, 25, {0, 0, 0, 1}, 0, 0, 0},
};
// The bow's string ends and middle in its own model space.
constexpr Vec4 kStringPoints[3] = {
    {-17.89f, 0.6f, -98.39f, 1.0f}, {-17.89f, 0.0f, 0.0f, 1.0f}, {-17.89f, 0.6f, 100.5f, 1.0f}};
constexpr uint32_t kHandJoint = 26;
constexpr uint8_t kOwnerStruck = 3, kOwnerAppearing = 4, kKeyOneEnds = 12;
constexpr int32_t kPhaseStep = 16, kAmplitude = 100, kAmplitudeStep = 4;
constexpr uint32_t kSceneHideFreeze = 0x400;
constexpr uint32_t kStreamPaced = 0x40000000;
constexpr uint16_t kSceneAreas[4] = {0x702, 0x704, 0xa06, 0xa07};
// Line packets: the tag word and the primitive word of a shaded line.
constexpr uint32_t kLineTag = 0x80000000, kLinePrim = 0x2c1b2001;
constexpr uint32_t kLineBytes = 32;

constexpr AttackRecord kNoRows[] = {kAttackEnd};

BowWork* bow_work(PartObject* p) { return wpen::work_of<BowWork>(p, "game\\part\\wpaa"); }

ArcherKindWork* archer_work(const GameObject* archer) {
  return archer != nullptr ? reinterpret_cast<ArcherKindWork*>(archer->extra_work.get()) : nullptr;
}

GameObject* archer_of(const PartObject* p) {
  GameObject* o = part_owner_checked(p);
  return o != nullptr && o != p ? o : nullptr;
}

// A vertex of the bow in world space: its place in the current frame buffer through joint 0's
// skinning (its world matrix after its bind inverse).
Vec4 vertex_world(const Model* m, uint32_t packed, const Vec4& fallback) {
  const float* v = m != nullptr ? model_vertex_pointer(m, 0, packed) : nullptr;
  const Mat4* world = m != nullptr ? model_world_matrix(m, 0) : nullptr;
  const ModelJoint* joint = m != nullptr && m->joint_count > 0 ? model_joint(m, 0) : nullptr;
  if (v == nullptr || world == nullptr || joint == nullptr) return fallback;
  Mat4 skin;
  Vu0MultiplyMatrix(skin, *world, joint->inverse_bind);
  return wpen::through(skin, Vec4{v[0], v[1], v[2], 1.0f});
}

void frame(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (p->part_key == 0 && wpaa_string_visible(p)) wpaa_string_draw(p, *bow_work(p));
  part_hit_volumes_update(p);
}

void init(PartObject* p) {
  p->flags |= kObjCameraTest;
  p->attack_table = part_table_copy(kNoRows);
  p->frame_hook = obj_code_register(frame);
  Model* m = p->model.get();
  if (m != nullptr) {
    model_show_only_group(m, 0);
    wpen::hide_all_parts(m);
  }
  const GameObject* archer = archer_of(p);
  if (p->part_key < std::size(kJointTable) && m != nullptr && archer != nullptr &&
      archer->model.get() != nullptr) {
    const JointRow& r = kJointTable[p->part_key];
    model_joint_attach_rotated(m, 0, archer->model.get(), r.bone, r.offset.x, r.offset.y,
                               r.offset.z, r.ax, r.ay, r.az);
    wpen::show_part(m, r.mesh_part);
  }
  if (p->part_key == 0) {
    BowWork* w = bow_work(p);
    for (uint32_t i = 0; i < 3; ++i)
      w->vertex[i] = m != nullptr ? uint32_t(model_find_nearest_vertex(m, 0, kStringPoints[i])) : 0;
  }
  p->routine = kRoutineMain;
}

void string_step(PartObject* p, GameObject* archer) {
  BowWork* w = bow_work(p);
  const ArcherKindWork* aw = archer_work(archer);
  const Model* m = p->model.get();
  const Vec4 here = wpen::joint_point(p, 0);
  w->end_a = vertex_world(m, w->vertex[0], here);
  w->end_b = vertex_world(m, w->vertex[2], here);
  if (p->sub_state == 0) {
    w->mid = aw != nullptr && aw->bow_drawn != 0 ? wpen::joint_point(archer, kHandJoint)
                                                 : vertex_world(m, w->vertex[1], here);
    if (aw != nullptr && aw->shooting == 1) {
      p->sub_state = 1;
      w->phase = 0;
      w->amplitude = kAmplitude;
    }
    return;
  }
  // The twang moves the middle from where it was last frame: the offsets of its frames add up
  // until the string rests again.
  w->phase = uint16_t((w->phase + kPhaseStep) & kAngleMask);
  w->amplitude = int16_t(w->amplitude - kAmplitudeStep);
  if (w->amplitude < 0) p->sub_state = 0;
  w->mid.x -= float(w->amplitude) * calc_sin(w->phase);
}

void main_step(PartObject* p) {
  GameObject* archer = archer_of(p);
  if (wpen::ending(archer)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (p->part_key == 1 && archer->state == kOwnerStruck && archer->sub_state == kKeyOneEnds) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (p->part_key != 0) return;
  if (archer->state == kOwnerStruck) {
    p->sub_state = 0;
    p->step = 0;
  }
  if (!(p->flags & kObjVisible)) return;
  string_step(p, archer);
}

// Alpha and grey of the string by the eye's distance to the bow.
struct Shade {
  float beyond;
  uint8_t alpha, grey;
};
constexpr Shade kShades[] = {{1000, 8, 64}, {800, 16, 80}, {600, 32, 96}, {400, 48, 112}};

void put32(uint8_t* r, uint32_t at, uint32_t v) { std::memcpy(r + at, &v, 4); }

}  // namespace

bool wpaa_string_visible(const PartObject* p) {
  const GameObject* archer = archer_of(p);
  if (wpen::ending(archer)) return false;
  if (archer->state == kOwnerAppearing && (archer->sub_state == 1 || archer->sub_state == 2))
    return false;
  if (p->routine != kRoutineMain) return false;
  if (g_System.freeze[3] & kSceneHideFreeze) return false;
  if (g_System.state_a & kStreamPaced)
    for (uint16_t a : kSceneAreas)
      if (g_AreaState.area == a) return false;
  return true;
}

int32_t wpaa_string_draw(PartObject* p, const BowWork& s) {
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(2 * kLineBytes));
  if (r == nullptr) return 0;
  const Vec4* points[3] = {&s.end_a, &s.mid, &s.end_b};
  IVec4 screen[3];
  for (uint32_t i = 0; i < 3; ++i)
    if (calc_trans_pers_q(screen[i], *points[i], nullptr) == 0) return 0;
  const Camera* cam = cam_game_camera();
  const float d = cam != nullptr ? wpen::distance(cam->eye, wpen::joint_point(p, 0)) : 0.0f;
  uint8_t a = 64, g = 128;
  for (const Shade& sh : kShades)
    if (d > sh.beyond) {
      a = sh.alpha;
      g = sh.grey;
      break;
    }
  const uint32_t colour = uint32_t(a) << 24 | uint32_t(g) << 16 | uint32_t(g) << 8 | g;
  for (uint32_t line = 0; line < 2; ++line) {
    uint8_t* l = r + line * kLineBytes;
    put32(l, 0, kLineTag);
    put32(l, 4, kLinePrim);
    put32(l, 8, colour);
    put32(l, 12, uint32_t(a) << 24);
    for (uint32_t e = 0; e < 2; ++e) {
      const IVec4& v = screen[line + e];
      put32(l, 16 + e * 8, uint32_t(v.x) | uint32_t(v.y) << 16);
      put32(l, 20 + e * 8, uint32_t(v.z));
    }
    prim_list_add(&g_PrimLists[kPrimListMain], l);
  }
  return 1;
}

void wpaa_run(GameObject* part) { part_kind_step(part, init, main_step); }
