// em01's set-up: motion binding, body and sphere, hit volumes, the hit-effect tables, the hidden
// part and the glow trails, and the draw hook that switches the hit volumes.
#include <cstddef>
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "emu/memory/console_memory.h"
#include "game/effect/fx12_spark_points.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/enemy/kinds/em32.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"

namespace {

// Sets an enemy up from its profile and a draw hook, so another kind can pass its own hook through
// the same kind_init. Motion, body, shapes and hit volumes come first, then the hit-effect tables,
// the part and the glow; the work block is attached last, so em01_parts finds nothing before that
// point. The hit-effect tables are built once in console memory and shared by the enemies, which
// keep addresses into them. After set-up, em01_draw_cb refreshes the volumes whenever it is
// called.
constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint16_t kObjHeldByEvent = 0x20;
constexpr uint32_t kBindMask = 0xffe0f;
constexpr float kProbeTop = 170.0f, kProbeBottom = -200.0f;
constexpr float kWallRadius = 50.0f, kWallTop = 150.0f, kWallBottom = -50.0f;
constexpr uint32_t kWallMask = 0x1f001100;
constexpr uint8_t kHitFx[4] = {30, 13, 14, 11};
constexpr uint8_t kRiseType = 7, kWakeType = 8;

// The kind's block, then the collision body, in the enemy's extra work.
constexpr uint32_t kBodyOffset = 96;
// The collision body starts at byte 96, right behind the room for the kind's block, so a larger
// block of either kind would run into it.
static_assert(sizeof(Em01Work) <= kBodyOffset && sizeof(Em32Work) <= kBodyOffset);
static_assert(kBodyOffset + sizeof(CollisionBody) <= 368, "the class-2 extra work holds both");

// The body and the head.
constexpr KindVolume kVolumes[2] = {
    {0, {0.0f, -35.0f, 0.0f, 1.0f}, 35.0f, 0},
    {13, {0.0f, 0.0f, 8.0f, 1.0f}, 35.0f, 0x80000000},
};
constexpr KindMotionBinding kBinding{kBindMask, 0x1ff, 0, 0xfffffe01, 3};
constexpr KindBody kBody{kBodyOffset, kWallRadius, kWallTop,  kWallBottom, kProbeTop,
                         kProbeBottom, kWallMask,  45.0f,     170.0f};

// The hit-effect tables as they lie in console memory: joint points (0x8000 | joint, or the
// midpoint b << 8 | a, with the size above), lists of point indices (64 ends a group, 128 the
// list) and the spark sets of the feet.
constexpr uint8_t kGroup = 64, kEnd = 128;
// Indexed by joint, 0 to 23; fill makes these the first 24 points.
constexpr uint8_t kPointSizes[24] = {16, 12, 16, 6,  6,  12, 16, 6,  6,  16, 16, 16,
                                     10, 10, 10, 10, 8,  8,  6,  10, 10, 8,  8,  6};
struct Link {
  uint8_t a, b, size;
};
// These become points 24 to 33, so a 24 in the lists below means the first entry, between joints 1
// and 2.
constexpr Link kLinks[10] = {{1, 2, 14},   {2, 3, 8},   {5, 6, 14},   {6, 7, 8},   {11, 15, 10},
                             {15, 16, 8},  {17, 18, 8}, {11, 20, 10}, {20, 21, 8}, {22, 23, 8}};
constexpr uint8_t kAll[] = {0,  1,  24, 2,  25, 3,  4,  5,  26, 6,  27, 7,  8,  11, 28, 31,
                            12, 13, 14, 15, 29, 16, 30, 18, 19, 20, 32, 21, 33, 23, kEnd};
constexpr uint8_t kOutward[] = {0,  kGroup, 11, 1,  5,  28, 31, kGroup, 12, 24, 26, 14, 15,
                                19, 20,     kGroup, 13, 2,  6,  29, 32, kGroup, 25, 27, 16, 21,
                                kGroup, 3,  7,  30, 33, kGroup, 4,  8,  18, 23, kEnd};
// The groups of kOutward from last to first, though not an exact reversal: 14 and 19 are grouped
// with 1 and 5 here, and with 24 and 26 there.
constexpr uint8_t kInward[] = {4,  8,  18, 23, kGroup, 3,  7,  30, 33, kGroup, 25, 27, 16,
                               21, kGroup, 2,  6,  29, 32, 13, kGroup, 24, 26, 15, 20, 12,
                               kGroup, 1,  5,  14, 28, 19, 31, 11, kGroup, 0,  kEnd};
constexpr uint8_t kList4[] = {14, 15, 29, 16, 30, 18, kEnd};
constexpr uint8_t kList5[] = {19, 20, 32, 21, 33, 23, kEnd};
constexpr uint8_t kList6[] = {1, 25, 2, 26, 3, 4, kEnd};
constexpr uint8_t kList7[] = {5, 27, 6, 28, 7, 8, kEnd};
struct ListSource {
  const uint8_t* bytes;
  uint32_t size;
};
constexpr ListSource kLists[8] = {{kAll, sizeof kAll},       {kAll, sizeof kAll},
                                  {kOutward, sizeof kOutward}, {kInward, sizeof kInward},
                                  {kList4, sizeof kList4},   {kList5, sizeof kList5},
                                  {kList6, sizeof kList6},   {kList7, sizeof kList7}};
// Evaluated at compile time, because it gives the bound of list_bytes; the sum counts kAll twice,
// as kLists names it twice.
constexpr uint32_t lists_size() {
  uint32_t n = 0;
  for (const ListSource& l : kLists) n += l.size;
  return n;
}

// Lists and spark sets are reached through 32-bit addresses into this same block, so it has to lie
// in console memory and must not be moved after fill.
struct HitFxBlock {
  uint32_t points[34];
  uint32_t lists[8];
  uint32_t sparks[4];
  SparkPointSet feet, chest;
  uint8_t list_bytes[lists_size()];
};

void fill(HitFxBlock* t) {
  // Joint 0 gives 16 << 16 | 0x8000, that is 0x108000. The midpoints that follow lack the 0x8000
  // bit: the first is 0x0e0201.
  for (uint32_t j = 0; j < 24; ++j) t->points[j] = uint32_t(kPointSizes[j]) << 16 | 0x8000 | j;
  for (uint32_t i = 0; i < 10; ++i)
    t->points[24 + i] = uint32_t(kLinks[i].size) << 16 | uint32_t(kLinks[i].b) << 8 | kLinks[i].a;
  // The lists are packed end to end. kAll has 31 bytes, so list 1 starts at offset 31 and list 2
  // at 62.
  uint32_t off = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    std::memcpy(t->list_bytes + off, kLists[i].bytes, kLists[i].size);
    t->lists[i] = emu::to_addr(t->list_bytes + off);
    off += kLists[i].size;
  }
  t->feet = SparkPointSet{2, {4, 8}, 30.0f};
  t->chest = SparkPointSet{1, {10}, 30.0f};
  t->sparks[0] = 0;
  // Slots 1 and 3 share the feet, slot 2 takes the chest, and slot 0 holds no address.
  t->sparks[1] = t->sparks[3] = emu::to_addr(&t->feet);
  t->sparks[2] = emu::to_addr(&t->chest);
}

HitFxBlock* hit_fx_block() {
  static HitFxBlock* t = nullptr;
  static uint32_t generation = 0;
  // A new generation needs a new block and another fill, since the addresses stored inside belong
  // to the old one.
  if (t == nullptr || generation != emu::console_static_generation()) {
    t = emu::console_static<HitFxBlock>(1);
    generation = emu::console_static_generation();
    if (t != nullptr) fill(t);
  }
  return t;
}

void hit_fx_setup(EnemyObject* e) {
  std::memcpy(e->effect_params, kHitFx, sizeof kHitFx);
  HitFxBlock* t = hit_fx_block();
  // Without a block the four parameter bytes are still set, while the table pointers stay as they
  // were.
  if (t == nullptr) return;
  e->effect_data[0] = emu::cptr<uint8_t>(emu::to_addr(t->points));
  e->effect_data[1] = emu::cptr<uint8_t>(emu::to_addr(t->lists));
  e->effect_data[2] = {};
  e->hit_effect = emu::cptr<uint8_t>(emu::to_addr(t->sparks));
}

}  // namespace

void em01_draw_cb(GameObject* o) { kind_volumes_refresh(o); }

void em01_init(GameObject* o) { em01::kind_init(o, em01_draw_cb); }

void em01::kind_init(GameObject* o, ObjCodeFn draw_cb) {
  EnemyObject* e = enemy_of(o);
  // The kind must already be set on the object, as it selects the profile.
  const Profile& p = profile(e);
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(draw_cb);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  em01::shapes_set(e);
  kind_volumes_setup(e, kVolumes, 2);
  if (Model* m = e->model.get()) model_show_only_group(m, 0);
  hit_fx_setup(e);
  const uint8_t type = e->spawn_mode & 15;
  // The low four bits of spawn_mode are the type, so 0x17 is type 7. Types 7 and 8 get neither the
  // hidden part nor the glow here.
  if (type != kRiseType && type != kWakeType) {
    // An enemy held by an event keeps the part as it is but still gets its glow.
    if (p.hidden_part && !(e->flags & kObjHeldByEvent)) part_show(e, kHiddenPart, false);
    em01_glow_on(e, p.glow_colour);
  }
  e->body_flags |= 0x1;
  e->busy = 0;
  // Mode 0 with sub 2 leads think_idle to its case 2, which enters the appear state with the spawn
  // type as sub-state.
  enemy_think_set(e, 0, 2);
  if (uint8_t* extra = e->extra_work.get()) {
    // Has to come before em01_parts, which reads kind_work to find the block.
    e->kind_work = emu::to_addr(extra);
    // Only the head of the block: a clone's split has written its later fields already.
    Em01SeqWork* w = em01_parts(e).s;
    // The length runs through think_count: a field placed before it is cleared here, one placed
    // after it is kept.
    std::memset(static_cast<void*>(w), 0, offsetof(Em01SeqWork, think_count) + sizeof w->think_count);
  }
}
