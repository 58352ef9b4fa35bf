// The seals that block the way until they are broken, and the energy barrier. The weapon-keyed
// seals (0x3d, 0x88-0x90) break only to the one weapon their kind names (0x3d to none), the
// absorbing seal (0x3e) dissolves once it has drawn in enough orbs, and the barrier (0x45) is a
// glowing wall that is solid while game flag 130 is set.
#include <algorithm>
#include <iterator>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_vram.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/menu/scroll_layer.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/seal_kinds.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

// solid() drops the first of these bits and sets the others on the object's sphere_flags, so one
// call covers every sphere the object holds.
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint8_t kTargetable = 2;
constexpr uint8_t kPartClass = 4;

// The cast is unchecked and so is the index: o must really be an ActorObject and i must lie within
// its trigger_keys.
uint16_t key(const GameObject* o, int i) {
  return static_cast<const ActorObject*>(o)->trigger_keys[i];
}

// Reinterprets the raw extra work block, so T has to be the work type of this object's kind. An
// object without a block gives null, which callers test.
template <typename T>
T* work(GameObject* o) {
  return reinterpret_cast<T*>(o->extra_work.get());
}

void solid(GameObject* o) { o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid; }

// The seal's size by its first key (0-2; a larger key takes the largest).
struct SealSize {
  Vec4 size, offset;
};
// Each offset lowers the volume by a quarter of its height: 200 gives -50, 300 gives -75 and 500
// gives -125.
constexpr SealSize kSealSizes[3] = {{{200, 200, 70, 0}, {0, -50, 0, 0}},
                                    {{300, 300, 70, 0}, {0, -75, 0, 0}},
                                    {{500, 500, 70, 0}, {0, -125, 0, 0}}};
void seal_sphere(GameObject* o) {
  // Clamping keeps the index inside the table: a key of 7 becomes 2 and picks the 500 by 500
  // entry.
  const SealSize& s = kSealSizes[std::min<uint32_t>(key(o, 1), 2)];
  Vec4 size = s.size;
  collision_sphere_add(o, &size, nullptr, &s.offset);
  solid(o);
}

MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  // The kind is checked before the downcast, because only a controller of kind 1 is treated as
  // having layers. Callers skip their motion work on null.
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}
void loop_motion0(GameObject* o) {
  constexpr uint32_t kLooping = 0x40;
  // Binding comes first, since the controller read on the next line is the one the object holds
  // afterwards. With no controller the seal simply stands without a motion.
  sobj_bind_motion(o);
  if (MotionController* c = o->motion_links.motion_current.get())
    motion_ops(c).start(c, c->motion_bank[0], motion_code(0), kLooping);
}

// ---- The weapon-keyed seals ----

constexpr uint32_t kRepelled = 0x3d05, kHum = 0x02003d05, kBreaks = 0x01003d05;
constexpr int32_t kHumFrame = 48;
// Counted in timer0 from 30 down through 0, which gives thirty shrinking steps.
constexpr int16_t kVanishFrames = 30;
constexpr float kVanishBase = 0.95f, kVanishRate = 600.0f;
constexpr uint32_t kVanishJoints[2] = {4, 5};
constexpr uint32_t kSealVolumeKind = 7, kSealVolumeFlags = 0x90000000;
enum : uint8_t { kIntact = 0, kVanishing = 1 };

// The part kind that breaks each seal kind 0x88-0x90.
constexpr uint8_t kBreakingPart[9] = {0x0d, 0x0e, 0x0f, 0x01, 0x03, 0x02, 0x11, 0x15, 0x12};

bool breaks_seal(const GameObject* o) {
  // This range test keeps the table index within 0-8, and it is also what makes kind 0x3d
  // unbreakable. Kind 0x8b, for instance, reads entry 3 and needs a part of kind 0x01.
  if (o->kind < 0x88 || o->kind > 0x90) return false;
  const GameObject* a = o->last_hit.attacker.get();
  return a != nullptr && a->class_id == kPartClass && a->kind == kBreakingPart[o->kind - 0x88];
}

void init_3d(GameObject* o) {
  // Key 0 numbers the flag that seal_break sets, so a seal broken earlier ends here before it
  // gains a collision volume, a hit volume or a motion.
  if (work<SealWork>(o) == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
  o->target_class = kTargetable;
  seal_sphere(o);
  Model* m = o->model.get();
  // The hit volume follows the model's root matrix, or gets no matrix when there is no model. It
  // is what lets hits reach main_3d, so seal_break switches it off again.
  hit_volume_setup(o, 0, 1, 1, m != nullptr ? &m->root : nullptr, 100.0f, nullptr, 0.0f, nullptr,
                   kSealVolumeKind, kSealVolumeFlags);
  hit_volume_activate_all(o);
  loop_motion0(o);
}

void seal_break(GameObject* o, SealWork* w) {
  // The flag is set as the vanishing starts, not when it ends, so a seal removed halfway through
  // still counts as broken at the next init.
  shatter_flag_set(key(o, 0));
  hit_volume_deactivate_all(o);
  o->state = kVanishing;
  // Together with the disabled hit volumes this takes the seal out of play as a target, but its
  // collision spheres stay until the vanishing is over.
  o->target_class = 0;
  w->timer0 = kVanishFrames;
  // Speed 0 stops the motion from advancing while vanish_step scales the joints.
  if (MotionControllerLayers* l = layers(o)) motion_set_speed(l, 0, 0);
  shatter_sound(o, kBreaks);
  se_stop(kHum, int32_t(emu::to_addr(o)));
}

// Joints 4 and 5 shrink a little more every frame: rotation rows and height together.
void vanish_step(GameObject* o, const SealWork* w) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  // The factor falls as the timer runs down: timer 29 gives about 0.998 and timer 0 gives 0.95. It
  // multiplies what the previous frame left, so thirty steps bring the joints to a little under
  // half their size.
  const float k = kVanishBase + float(w->timer0) / kVanishRate;
  for (uint32_t j : kVanishJoints) {
    // A model with fewer joints skips the missing ones instead of reading past its joint array.
    if (j >= m->joint_count) continue;
    Mat4& l = model_joint(m, j)->local;
    for (int r = 0; r < 3; ++r)
      l.row[r] = Vec4{l.row[r].x * k, l.row[r].y * k, l.row[r].z * k, l.row[r].w};
    // Only the height of the translation shrinks; x and z stay, so the joint sinks in place.
    l.row[3].y *= k;
  }
}

void main_3d(GameObject* o) {
  // Not tested for null here because init_3d sends an object without work to kRoutineEnd.
  SealWork* w = work<SealWork>(o);
  if (o->countdown != 0) --o->countdown;
  switch (o->state) {
    case kIntact:
      if (o->hits_taken != 0) {
        // Cleared before the hit is judged, so one hit brings one response and not one every
        // frame.
        o->hits_taken = 0;
        if (breaks_seal(o)) {
          seal_break(o, w);
          // Returning here skips the hum check below, which could otherwise restart the sound
          // seal_break has just stopped.
          return;
        }
        shatter_sound(o, kRepelled);
      }
      // The hum is tied to frame 48 of the looping motion, not to a timer, so without a layered
      // controller it is not played.
      if (MotionControllerLayers* l = layers(o);
          l != nullptr && motion_get_frame(l, 0) == kHumFrame)
        shatter_sound(o, kHum);
      break;
    case kVanishing:
      // The timer starts at 30 and is lowered before the test: values 29 to 0 each shrink the
      // joints, and -1 on the 31st call frees the way and ends the object.
      if (--w->timer0 < 0) {
        collision_spheres_clear(o);
        o->routine = kRoutineEnd;
        return;
      }
      vanish_step(o, w);
      break;
    default:
      break;
  }
}

// ---- The absorbing seal ----

constexpr uint16_t kReleaseLife = 480;

void init_3e(GameObject* o) {
  if (work<SealWork>(o) == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  // Weapons play no part in this kind: it is no target, has no hit volume, and opens only through
  // the charge tested in main_3e.
  o->target_class = 0;
  seal_sphere(o);
  loop_motion0(o);
}

void main_3e(GameObject* o) {
  SealWork* w = work<SealWork>(o);
  // Written again each frame, ahead of the charge test. The slot holds one address, so with
  // several such seals running the last to update owns it.
  g_EffectManager.work.accumulator = emu::to_addr(o);
  // The charge must exceed eight times the object's number, not just equal it: number 2 needs at
  // least 17, and number 0 opens at a charge of 1.
  if (o->state != 0 || seal_charge(w->orbs) <= 8 * int32_t(o->number)) return;
  fx06_spawn_object(o, shatter_model_position(o), kReleaseLife);
  shatter_flag_set(key(o, 0));
  collision_spheres_clear(o);
  // The slot is cleared only while it still names this seal, so another object's entry survives
  // and no address of an ended object is left behind.
  if (g_EffectManager.work.accumulator == emu::to_addr(o)) g_EffectManager.work.accumulator = 0;
  o->routine = kRoutineEnd;
}

// ---- The energy barrier ----

constexpr uint32_t kFlagBarrierOn = 130;
constexpr EffectId kBarrierEffect = 0x00ff0027;
constexpr uint32_t kBarrierCategory = 0x100000;
constexpr float kBarrierDepth = 100.0f;
constexpr uint16_t kOwnerGone = 0x18;
constexpr uint32_t kDrawOn = 0x08000000;
// Rising by 8 reaches 96 in 12 frames. Fading ends on the 11th, when 96 has dropped to 8 and is
// below kAlphaGone.
constexpr uint8_t kAlphaStep = 8, kAlphaFull = 96, kAlphaGone = 9;
constexpr float kCell = 50.0f;
// The count has to stay a power of two, because the cycle is wrapped by masking with count - 1.
constexpr int32_t kColourCount = 128, kColourOffset = 64;
enum : uint8_t { kFxWaiting = 0, kFxRising = 1, kFxShown = 2, kFxFading = 3 };

// The effect's own bytes in its parameter block; its four corners ride in its four vectors (it
// has no move flags, so the manager leaves them alone).
struct BarrierFx {
  // Copied from the owner at creation, so barrier_owner can tell when the link leads to a
  // different object.
  uint8_t owner_class, owner_kind;
  uint8_t table;
  uint8_t no_layers;
  uint8_t state;
  uint8_t alpha;
  // Wraps at 65536, a multiple of 128, so the colour cycle runs on without a jump.
  uint16_t phase;
};
static_assert(sizeof(BarrierFx) <= sizeof(EffectInstance::parameters));
BarrierFx& fx_of(EffectInstance* e) { return *reinterpret_cast<BarrierFx*>(e->parameters); }

Vec4 in_frame(const Mat4& m, float x, float y, float z) {
  Vec4 r;
  // The w of 1 makes the frame's translation count, turning a local point into a world position.
  Vu0ApplyMatrix(r, m, Vec4{x, y, z, 1.0f});
  return r;
}

void barrier_frame(GameObject* o, BarrierWork* w) {
  // Only init_45 calls this, so the yaw is the one the barrier had then; main_45 refreshes just
  // the translation row.
  calc_rot_matrix_y(w->frame, o->angles.y);
  w->frame.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
}
void barrier_solidity(GameObject* o) {
  if (game_flag_test(kFlagBarrierOn))
    o->sphere_flags &= ~kSphereOff;
  else
    o->sphere_flags |= kSphereOff;
}

GameObject* barrier_owner(EffectInstance* e) {
  GameObject* o = e->owner.get();
  const BarrierFx& f = fx_of(e);
  if (o == nullptr || !obj_is_valid(o) || o->class_id != f.owner_class || o->kind != f.owner_kind ||
      (o->flags & kOwnerGone)) {
    // Dropping the link makes the loss permanent: later calls return null even if the object would
    // match again.
    e->owner = nullptr;
    return nullptr;
  }
  return o;
}

void barrier_corners(EffectInstance* e, GameObject* o) {
  const CollisionSphere* s = o->sphere_count > 0 ? o->spheres.get() : nullptr;
  BarrierWork* w = work<BarrierWork>(o);
  if (s == nullptr || w == nullptr) return;
  // The wall is drawn on the +z face of the first collision sphere's box. Size 400 by 300 by 100
  // gives x of -200 and 200, y of 300 and 0, and z of 50.
  const float hw = s->size.x / 2, h = s->size.y, d = s->size.z / 2;
  e->position = in_frame(w->frame, -hw, h, d);
  e->prev_position = in_frame(w->frame, hw, h, d);
  e->velocity = in_frame(w->frame, -hw, 0, d);
  e->acceleration = in_frame(w->frame, hw, 0, d);
}

UvRect* barrier_rects(EffectInstance* e) {
  return e->buffer != 0 ? emu::to_ptr<UvRect>(e->buffer) : nullptr;
}

void barrier_layers(EffectInstance* e) {
  constexpr uint32_t kRectBytes = 80;
  static_assert(2 * sizeof(UvRect) <= kRectBytes);
  auto* r = static_cast<UvRect*>(heap_alloc(game_heap(), kRectBytes, 16));
  // Without the buffer the effect still runs; barrier_rects returns null and the wall is drawn as
  // one layer over the whole texture.
  if (r == nullptr) return;
  e->buffer = emu::to_addr(r);
  ascr_uv_rect_init(&r[0], e->texture.get(), 0, 0, 128, 128, 0, -256);
  ascr_uv_rect_init(&r[1], e->texture.get(), 128, 0, 128, 128, 0, -384);
}

void barrier_fx_update(EffectInstance* e) {
  BarrierFx& f = fx_of(e);
  // Looked up before the switch in every state, so a lost owner is noticed and unlinked even while
  // the alpha is still rising.
  GameObject* o = barrier_owner(e);
  switch (f.state) {
    case kFxWaiting:
      if (o == nullptr) {
        e->flags |= kEffectKillAfter;
        return;
      }
      // A barrier created while switched off waits here, invisible and without a buffer, until
      // flag 130 turns its spheres on.
      if (o->sphere_flags & kSphereOff) return;
      e->flags |= kEffectVisible;
      e->colour = kDrawOn;
      if (f.no_layers == 0) barrier_layers(e);
      // The corners are taken once, at this step, and reused by every later draw.
      barrier_corners(e, o);
      f.state = kFxRising;
      break;
    case kFxRising:
      // The sum is formed in 32 bits and capped before it is narrowed to a byte. Switching off is
      // not looked at in this state, so the wall reaches full alpha before it can fade.
      f.alpha = uint8_t(std::min<int32_t>(f.alpha + kAlphaStep, kAlphaFull));
      if (f.alpha >= kAlphaFull) f.state = kFxShown;
      break;
    case kFxShown:
      if (o == nullptr || (o->sphere_flags & kSphereOff)) f.state = kFxFading;
      break;
    case kFxFading:
      f.alpha = uint8_t(std::max<int32_t>(f.alpha - kAlphaStep, 0));
      if (f.alpha < kAlphaGone) {
        e->flags |= kEffectKillAfter;
        return;
      }
      break;
    default:
      break;
  }
  // The early returns above skip this and the linking below, so a waiting or ending effect neither
  // advances its colours nor links its rectangles.
  ++f.phase;
  if (UvRect* r = barrier_rects(e)) {
    ascr_uv_rect_link(&g_ScrollLayers, &r[0]);
    ascr_uv_rect_link(&g_ScrollLayers, &r[1]);
  }
}

void barrier_fx_draw(EffectInstance* e) {
  using namespace effect_draw;
  const BarrierFx& f = fx_of(e);
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const Vec4 c0 = e->position, c1 = e->prev_position, c2 = e->velocity;
  const float w = calc_vec_distance(c0, c1), h = calc_vec_distance(c0, c2);
  const BarrierGrid g = barrier_grid(w, h);
  const UvRect* rects = barrier_rects(e);
  const TexSize tex = texture_size(e);
  // The second layer runs half a cycle behind the first: at phase 10 they use entries 10 and 74.
  const uint32_t colours[2] = {barrier_colour(f.phase & (kColourCount - 1)),
                               barrier_colour((f.phase - kColourOffset) & (kColourCount - 1))};
  const int layers = rects != nullptr ? 2 : 1;
  // A row of n cells has n + 1 points, and barrier_grid caps n at kBarrierGridMax.
  QuadVertex row_a[kBarrierGridMax + 1], row_b[kBarrierGridMax + 1];
  for (int layer = 0; layer < layers; ++layer) {
    const float u0 = rects ? float(rects[layer].x) / tex.width : 0.0f;
    const float u1 = rects ? float(rects[layer].x + rects[layer].w) / tex.width : 1.0f;
    const float v1 = rects ? float(rects[layer].h) / tex.height : 1.0f;
    auto point = [&](uint32_t i, uint32_t j, QuadVertex& q) {
      const float a = w > 0 ? barrier_grid_at(i, g.columns, w) / w : 0.0f;
      const float b = h > 0 ? barrier_grid_at(j, g.rows, h) / h : 0.0f;
      // Each point is c0 plus a share of the two edges leaving it, so three corners are enough to
      // describe the wall.
      const Vec4 p{c0.x + (c1.x - c0.x) * a + (c2.x - c0.x) * b,
                   c0.y + (c1.y - c0.y) * a + (c2.y - c0.y) * b,
                   c0.z + (c1.z - c0.z) * a + (c2.z - c0.z) * b, 1.0f};
      q.ok = project(q.s, p, e->depth_bias) && fits16(q.s);
      q.u = u0 + (u1 - u0) * a;
      q.v = v1 * b;
    };
    for (uint32_t i = 0; i <= g.columns; ++i) point(i, 0, row_a[i]);
    for (uint32_t j = 1; j <= g.rows; ++j) {
      for (uint32_t i = 0; i <= g.columns; ++i) point(i, j, row_b[i]);
      // Row 0 is the upper edge, so the glow strengthens downwards. With alpha 96 and four rows
      // the rows get 24, 48, 72 and 96.
      const uint32_t colour = colours[layer] | uint32_t(barrier_row_alpha(f.alpha, j, g.rows))
                                                   << 24;
      for (uint32_t i = 0; i < g.columns; ++i) {
        const QuadVertex* x[4] = {&row_a[i], &row_a[i + 1], &row_b[i], &row_b[i + 1]};
        // One corner that fails to project or to fit 16 bits drops its cell alone; the neighbours
        // are still drawn.
        if (!(x[0]->ok && x[1]->ok && x[2]->ok && x[3]->ok)) continue;
        if (!quad_record_look(colour, e->texture.addr, blend, e->palette, x, 4, deepest(x, 4)))
          return;
      }
      // The lower points become the upper points of the next row, so each grid point is projected
      // once per layer.
      std::copy(row_b, row_b + g.columns + 1, row_a);
    }
  }
}

void init_45(GameObject* o) {
  BarrierWork* w = work<BarrierWork>(o);
  o->routine = kRoutineMain;
  o->flags |= 0x6;
  o->target_class = 0;
  if (w == nullptr) return;
  barrier_frame(o, w);
  w->size = Vec4{float(key(o, 0)), float(key(o, 1)), kBarrierDepth, 1.0f};
  Vec4 size = w->size;
  collision_sphere_add(o, &size, &w->frame, nullptr);
  solid(o);
  barrier_solidity(o);
  // Only number 0 gets the visible wall; other numbers are collision alone.
  if (o->number != 0) return;
  EffectInstance* e = effect_create(kBarrierEffect, kBarrierCategory);
  if (e == nullptr) return;
  e->update = effect_routine_id(barrier_fx_update);
  e->draw = effect_routine_id(barrier_fx_draw);
  e->owner = o;
  BarrierFx& f = fx_of(e);
  f = BarrierFx{o->class_id, o->kind, 0, uint8_t(key(o, 2) & 0xff), kFxWaiting, 0, 0};
}

void main_45(GameObject* o) {
  BarrierWork* w = work<BarrierWork>(o);
  if (w != nullptr) w->frame.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  barrier_solidity(o);
}

}  // namespace

int32_t seal_charge(const uint8_t* c) {
  // Slots 0, 2 and 4 count 1 each, slots 1 and 3 count 2, slots 5 and 7 count 10, and slot 6 is
  // ignored. Counts of 3, 1, 0, 0, 2, 1, 5, 0 make 17.
  return (c[0] + 2 * c[1]) + (c[2] + 2 * c[3]) + (c[4] + 10 * c[5]) + 10 * c[7];
}

uint8_t* sobj_orb_store(GameObject* o) {
  // The class and kind are checked first because other kinds lay out their work differently. The
  // pointer returned leads into the live work, so writes change the charge directly.
  if (o == nullptr || o->class_id != 5 || o->kind != 0x3e) return nullptr;
  SealWork* w = work<SealWork>(o);
  return w != nullptr ? w->orbs : nullptr;
}

BarrierGrid barrier_grid(float w, float h) {
  // A wall narrower or lower than one cell still gets one.
  const auto cells = [](float v) {
    // The division drops the remainder, so 270 gives 5 cells if the cap allows it.
    const int32_t n = v > 0 ? int32_t(v) / int32_t(kCell) : 0;
    return uint32_t(std::clamp<int32_t>(n, 1, kBarrierGridMax));
  };
  return BarrierGrid{cells(w), cells(h)};
}

float barrier_grid_at(uint32_t i, uint32_t cells, float extent) {
  // The last point lands on the full extent, so the last cell takes up the remainder: with 5 cells
  // over 270 it runs from 200 to 270.
  return i >= cells ? extent : std::min(float(i) * kCell, extent);
}

uint8_t barrier_row_alpha(uint8_t alpha, uint32_t row, uint32_t rows) {
  return rows == 0 ? alpha : uint8_t(uint32_t(alpha) * row / rows);
}

uint32_t barrier_colour(uint32_t index) {
  // Our cycle: the known entries at 0-3 and 64, joined by even steps, back to entry 0 at 128.
  struct Key {
    uint32_t at, rgb;
  };
  constexpr Key kKeys[] = {{0, 0x00480063}, {1, 0x00470062},  {2, 0x00470062},
                           {3, 0x00460062}, {64, 0x00250082}, {128, 0x00480063}};
  index &= kColourCount - 1;
  for (uint32_t k = 0; k + 1 < std::size(kKeys); ++k) {
    const Key& a = kKeys[k];
    const Key& b = kKeys[k + 1];
    if (index < a.at || index >= b.at) continue;
    const uint32_t span = b.at - a.at, t = index - a.at;
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
      const int32_t ca = int32_t((a.rgb >> s) & 0xff), cb = int32_t((b.rgb >> s) & 0xff);
      // The channels are blended in signed arithmetic because they may fall as well as rise. Index
      // 96 is halfway from entry 64 to 128: 0x82 becomes 0x73 and 0x25 becomes 0x36, giving
      // 0x00360073.
      out |= uint32_t(ca + (cb - ca) * int32_t(t) / int32_t(span)) << s;
    }
    return out;
  }
  return kKeys[0].rgb;
}

void sobj5_3d_run(GameObject* o) { sobj_kind_run(o, init_3d, main_3d); }
void sobj5_3e_run(GameObject* o) { sobj_kind_run(o, init_3e, main_3e); }
void sobj5_45_run(GameObject* o) { sobj_kind_run(o, init_45, main_45); }
