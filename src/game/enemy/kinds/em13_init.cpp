// em13's set-up with its hit-effect block and texture layers, its draw hook with the guard, its
// block, the reset of its aura after an event and the small helpers its files share.
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/enemy_services.h"
#include "game/enemy/kinds/em13_fx.h"
#include "game/enemy/kinds/em13_internal.h"
#include "game/enemy/core/kind_fx_figure.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// Prepares a freshly made warrior and then decides each frame whether its hit volumes are live and
// whether they carry the guard flag. em13_init fills the object through the shared kind helpers,
// registers em13_draw_cb as the frame hook and records where the warrior's own block lies in its
// extra work. em13_work turns an object back into that block, and the helpers in namespace em13
// reach it through work(), which falls back to one shared spare. The fx_count that aura() raises
// is later read by the entrance code.
constexpr uint16_t kObjStepsAlways = 0x4;
// The collision body first (the shared set-up keeps it in the first 368 bytes), the block after.
constexpr uint32_t kBodyOffset = 0, kWorkOffset = 144;
constexpr uint32_t kExtraBytes = 2752;
static_assert(kWorkOffset + sizeof(Em13Work) <= kExtraBytes, "the warriors' extra work holds both");

constexpr KindMotionBinding kBinding{0xffe0f, 0x1ff, 0, uint32_t(-511), 3};
constexpr KindBody kBody{kBodyOffset, 50.0f,      150.0f, -50.0f, 170.0f,
                         -200.0f,     0x1f001100, 45.0f,  170.0f};
constexpr KindVolume kVolumes[2] = {
    {0, {0.0f, -35.0f, 0.0f, 1.0f}, 40.0f, 0},
    {10, {0.0f, 0.0f, 8.0f, 1.0f}, 40.0f, 0x80000000},
};

constexpr uint16_t kJointSizes[kFigureJoints] = {18, 12, 12, 10, 10, 12, 12, 10, 10, 18, 18, 10,
                                                 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr auto kPoints = kind_fx_figure_points(kJointSizes);

const KindFxSource kHitFx{
    {30, 12, 12, 10},
    kPoints.data(),
    kPoints.size(),
    kFigureLists,
    {{2, {4, 8}, 30.0f}, {1, {10}, 30.0f}},
    {0, 1, 2, 0},
};
KindFxCache g_fx;

// Taken by difficulty & 3 for kEm2eKind alone: difficulty 2 gives 840 for both hp and hp_max.
constexpr int32_t kEm2eHp[4] = {550, 640, 840, 1100};
constexpr int32_t kGuardWindows[3][4] = {
    {512, 568, 682, 796}, {398, 455, 682, 796}, {34, 68, 1024, 1365}};
constexpr uint32_t kMotionGuard = 0x10000000;
constexpr uint32_t kGuardFlags = 0x18;

constexpr uint32_t kLayerKey = 1, kLayerArea = 1;
constexpr uint32_t kLayerAlpha = 0x68, kLayerFix = 0x80;
constexpr float kLayerScroll = 0.5f;

// One object shared by the callers that have no block, so nothing written here belongs to a
// particular warrior.
Em13Work g_spare{};

// Gives two of the kinds a tinted texture layer per model part; a colour left at 0 marks a kind
// without layers. The nodes linked here live inside the block, so the block must already be
// cleared and must not be cleared again while the model still lists them.
void layers_setup(EnemyObject* e, Em13Work& w) {
  Model* m = e->model.get();
  uint32_t colour = 0;
  if (e->kind == kEm14Kind) colour = 0x80405060;
  if (e->kind == kEm2eKind) colour = 0x80707070;
  if (m == nullptr || colour == 0) return;
  // The kind goes into the second byte of the key: kind 0x14 would give 0x1400 + 0x10002 =
  // 0x11402. When no texture is found the layers are still linked, with a tex0 of 0.
  const TextureRecord* t = vram_find_texture(kLayerArea, (uint32_t(e->kind) << 8) + 0x10002);
  const uint64_t tex0 = t != nullptr ? t->tex0 : 0;
  w.layer_count = uint8_t(m->part_count < kEm13Layers ? m->part_count : kEm13Layers);
  for (uint32_t i = 0; i < w.layer_count; ++i) {
    Em13Layer& l = w.layers[i];
    l = Em13Layer{{0, 0},
                  {uint32_t(tex0), uint32_t(tex0 >> 32)},
                  {kLayerAlpha, kLayerFix},
                  colour,
                  kLayerScroll};
    model_part_list_append(model_part(m, i), &l.node, kLayerKey);
  }
}

}  // namespace

// The block is tested first because aura() counts through work(), which would otherwise report and
// count in the spare.
void em13_event_reset(GameObject* o) {
  if (em13_work(o) != nullptr) em13::aura(enemy_of(o));
}

namespace em13 {

Em13Work& work(GameObject* o) {
  if (Em13Work* w = em13_work(o)) return *w;
  DbgReportOnce("em13 without its block", o != nullptr ? o->kind : -1);
  // Cleared on each fallback, so a reference held from an earlier call loses its contents at the
  // next one.
  g_spare = Em13Work{};
  return g_spare;
}

uint32_t rnd() { return rand_int32(); }
uint32_t fast_word() { return frand_step(g_System.fast_random[0]); }

uint32_t sound_group(const GameObject* o) { return o->kind == kEm13Kind ? 0x1302 : 0x1402; }

void sound_at_enemy(EnemyObject* e, uint32_t id) { se_request(id, 0, &e->position, 0, 0, 0, 0); }

// Tests the model root's translation when there is a model and the object's position otherwise; a
// clip result of 0 means no plane was crossed.
bool on_screen(EnemyObject* e) {
  Vec4 at = e->position;
  if (const Model* m = e->model.get()) at = m->root.row[3];
  return Vu0PointOutsideClipPlanes(at, kViewMargin) == 0;
}

bool line_clear(EnemyObject* e) {
  GameObject* t = e->target.get();
  if (t == nullptr) return false;
  Vec4 to = t->position;
  if (const Model* m = t->model.get()) to = m->root.row[3];
  return enemy_segment_blocked(kind_joint_at(e, 12), to, 0) == 0;
}

// With `self` false the enemy's own flags stay as they are, which lets its children be hidden or
// shown separately from the body.
void shown_flags(EnemyObject* e, bool on, bool self) {
  auto set = [on](GameObject* o) {
    if (on)
      o->flags |= kFlagsShown;
    else
      o->flags &= ~kFlagsShown;
  };
  if (self) set(e);
  for (const auto& c : e->children)
    if (GameObject* child = c.get()) set(child);
}

void aura(EnemyObject* e) {
  em13_fx_body(e);
  ++work(e).fx_count;
}

}  // namespace em13

// Class and kind are checked before the object is read as an enemy. A null object, another kind or
// a kind_work of 0 gives null, so callers must test the result or go through work().
Em13Work* em13_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 ||
      (o->kind != kEm13Kind && o->kind != kEm14Kind && o->kind != kEm2eKind))
    return nullptr;
  const uint32_t extra = enemy_of(o)->kind_work;
  return extra != 0 ? emu::cptr<Em13Work>(extra).get() : nullptr;
}

GameObject* em13_master() { return obj_find(2, kEm13MasterKind, 0); }

// A kind that is neither of the first two reads the third row. For kEm14Kind at difficulty 1 the
// window is 455.
int32_t em13_guard_window(uint8_t kind, uint8_t difficulty) {
  const uint32_t row = kind == kEm13Kind ? 0 : kind == kEm14Kind ? 1 : 2;
  return kGuardWindows[row][difficulty & 3];
}

void em13_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  em13::shown_flags(e, false, false);
  e->frame_hook = obj_code_register(em13_draw_cb);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  e->body_flags |= act::kBodyNoPush;
  enemy_shapes_set(e->kind, 45.0f, 170.0f, 10.0f, 40.0f);
  kind_volumes_setup(e, kVolumes, 2);
  kind_hit_fx_set(e, kHitFx, g_fx);
  // This has to come before work(), which finds the block through kind_work; without extra work
  // the address is not set here.
  if (uint8_t* extra = e->extra_work.get()) e->kind_work = emu::to_addr(extra + kWorkOffset);
  Em13Work& w = em13::work(e);
  // Cleared before layers_setup links nodes that lie inside it.
  w = Em13Work{};
  layers_setup(e, w);
  if (e->kind == kEm2eKind) e->hp = e->hp_max = kEm2eHp[game_record().difficulty & 3];
  enemy_think_set(e, 0);
  e->busy = 0;
  e->kind_bits = 0;
}

// A non-zero no_hit_frames shuts the volumes off for the frame; the pieces code keeps it at 1
// while a warrior is apart. Otherwise the guard flag is decided afresh, so it drops as soon as the
// target leaves the window or the motion loses its guard key.
void em13_draw_cb(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->no_hit_frames != 0) {
    hit_volume_disable_all(e);
  } else {
    hit_volume_enable_all(e);
    const int32_t window = em13_guard_window(e->kind, game_record().difficulty);
    if (obj_turn_step(e, e->target_angle, window) == 0 && (act::motion_keys(e) & kMotionGuard))
      hit_volume_set_flags(e, kGuardFlags);
    else
      hit_volume_clear_flags(e, kGuardFlags);
  }
  hit_volume_update(e);
}
