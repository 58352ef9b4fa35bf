// The closed chest prop (class-5 kind 0xb0) and the level seals (0xb1-0xb6). A level seal is a
// large glowing emblem with a weapon-check trigger: each use lights one more of its stages while
// the player's level suffices and opens the seal when all are lit; too low a level resets it.
#include <algorithm>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/level_seal_kinds.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/trigger/triggers.h"

namespace {

// solid_sphere clears the first mask and sets the second. Its other sphere flag bits stay as
// collision_sphere_add left them.
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint32_t kModelUnlit = 0x4;

// Index 0 is the flag that remembers an opened level seal: main_b1 sets it when the opening ends
// and init_b1 reads it. The cast requires the object to be an ActorObject.
uint16_t key(const GameObject* o, int i) {
  return static_cast<const ActorObject*>(o)->trigger_keys[i];
}
// The size comes by value because collision_sphere_add takes its address. A null offset adds the
// sphere without one, as the chest does. The flags are edited after the add, on the object itself.
void solid_sphere(GameObject* o, Vec4 size, const Vec4* offset) {
  collision_sphere_add(o, &size, nullptr, offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}

// ---- The chest ----

constexpr Vec4 kChestFrom{0, 60, 0, 1}, kChestTo{0, 140, 0, 1}, kChestKnob{-5, 120, 0, 1};

// All of the chest's behaviour is set up here, since chest_run has no main routine. The model may
// be absent: the light reset is skipped and the hit volumes get a null matrix.
void init_b0(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, false);
  shatter_parts_hide(o, 1, shatter_part_count(o));
  solid_sphere(o, Vec4{110, 250, 30, 0}, nullptr);
  o->countdown = 0;
  o->frame_hook = obj_code_register(sobj_hit_guard_frame);
  Model* m = o->model.get();
  const Mat4* root = m != nullptr ? &m->root : nullptr;
  hit_volume_setup(o, 0, 4, 1, root, 40.0f, &kChestFrom, 40.0f, &kChestTo, 0, 0);
  // Both ends of this volume are the same point, so it is a ball of radius 5, while volume 0 is a
  // capsule of radius 40 from height 60 to height 140.
  hit_volume_setup(o, 1, 4, 1, root, 5.0f, &kChestKnob, 5.0f, &kChestKnob, 0, 0x80000000);
  // This must follow both set-ups, so that the chest starts with neither volume active.
  hit_volume_deactivate_all(o);
}

// ---- The level seals ----

constexpr float kSealScale = 2.5f;
constexpr uint8_t kSsqVariant = 0xfe;
// Both count updates with a decrement before the test. A timer of 30 holds for 29 updates and lets
// the 30th through, and 90 lets the 90th through.
constexpr int32_t kUseDelay = 30, kStageWait = 90;
constexpr uint32_t kFlagScene = 8, kFlagSignal = 1495;
constexpr int32_t kWeaponCheck = 21;
constexpr uint16_t kWideArea = 0x406;
constexpr uint8_t kConditionFacing = 4;
constexpr int16_t kConditionAngle = 1024, kConditionTolerance = 1024;
// A use moves the seal from kWaiting to kUsed to kChecking, which repeats once per stage before
// kOpening and kOpen. A failed check goes back to kWaiting. kOpenInert is set at init for a seal
// opened earlier, and main_b1's switch does nothing in either open state.
enum : uint8_t { kWaiting = 0, kUsed = 1, kChecking = 2, kOpening = 3, kOpen = 4, kOpenInert = 10 };
// These bits carry news from the seal to its effects through LevelSealWork. main_b1 clears them at
// the start of each update, so a bit stands only until the seal's next update.
enum : uint8_t {
  kEvUsed = 0x1,
  kEvFirstStage = 0x2,
  kEvLaterStage = 0x4,
  kEvFailed = 0x8,
  kEvOpening = 0x10
};

// Colour a goes to model part 0 and colour b to part 1. The row is picked by the object's sub,
// which init_b1 checks against the six rows.
struct SealColours {
  uint8_t a[3], b[3];
};
constexpr SealColours kColours[6] = {
    {{255, 255, 128}, {255, 255, 64}}, {{124, 200, 200}, {158, 255, 255}},
    {{200, 100, 80}, {255, 150, 100}}, {{200, 60, 60}, {255, 60, 60}},
    {{60, 140, 200}, {80, 180, 255}},  {{125, 88, 200}, {160, 112, 255}}};

struct Region {
  Vec4 corners[4];
};
// The rectangle lies flat at height -130 and runs from -120 to 120 in z. An x of 180 makes it 360
// by 240, and 100 makes it 200 by 240.
constexpr Region kRegion(float x) {
  return Region{{{-x, -130, -120, 1}, {x, -130, -120, 1}, {x, -130, 120, 1}, {-x, -130, 120, 1}}};
}
SobjConsoleCopy<Region> g_wide_region{kRegion(180)};
SobjConsoleCopy<Region> g_region{kRegion(100)};

// The result is null when the object has no extra work, so callers test it before use.
LevelSealWork* work_of(GameObject* o) {
  return reinterpret_cast<LevelSealWork*>(o->extra_work.get());
}
// Sounds of the two sets: the 0xb405 set is the 0xb105 set's ids with the kind's low byte.
uint32_t sound_id(const GameObject* o, uint32_t high) {
  // The high byte picks the sound within the set: 0x02000000 gives 0x0200b105 for kind 0xb2 and
  // 0x0200b405 for kind 0xb5.
  return high | (o->kind >= 0xb4 ? 0xb405u : 0xb105u);
}
// The object's address goes along as the sound's owner. main_b1 passes the same value to se_stop,
// so the two must stay alike.
void seal_sound(GameObject* o, uint32_t high) {
  se_request(sound_id(o, high), int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
}

// The model's frame is rebuilt from the position every frame: the seal's size is laid on it here,
// after the rebuild and before the drawing.
void seal_scale(GameObject* o) {
  // This multiplies in place, so it relies on the rebuild: run twice on one frame it would scale
  // by 6.25. In the three axis rows w is left alone. In the translation row only the height is
  // scaled, so a height of -100 becomes -250 while x and z stay where the seal was placed.
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (int r = 0; r < 3; ++r)
    m->root.row[r] = Vec4{m->root.row[r].x * kSealScale, m->root.row[r].y * kSealScale,
                          m->root.row[r].z * kSealScale, m->root.row[r].w};
  m->root.row[3].y *= kSealScale;
}

void seal_frame(GameObject* o) {
  seal_scale(o);
  if (SequencePlayer* p = o->sequence.get()) seq_frame_update(p);
}

// The area decides the rectangle, and the wide one also gets a facing condition on its node.
// Without a region or a node nothing is attached, and the seal is simply left without a trigger.
void seal_trigger(GameObject* o) {
  const bool wide = g_AreaState.area == kWideArea;
  Region* r = wide ? g_wide_region.get() : g_region.get();
  if (r == nullptr) return;
  TriggerNode* node = trigger_add(&g_MapTriggers, o, 0, 0, 0);
  if (node == nullptr) return;
  trigger_attach(kWeaponCheck, o, emu::to_addr(r->corners), 0);
  if (!wide) return;
  if (TriggerCondition* c = node->condition.get()) {
    c->kind = kConditionFacing;
    c->angle = kConditionAngle;
    c->tolerance = kConditionTolerance;
  }
}

// Sets up the model, collision, sequence and trigger, then picks closed or open from the flag in
// key 0. The model, the sequence and its data may each be absent. Each is checked, so the seal
// still runs its states without them.
void init_b1(GameObject* o) {
  // The number is both the count of stages to light and the weapon level needed. Kinds 0xb1, 0xb2
  // and 0xb3 give 0, 1 and 2, and 0xb4 to 0xb6 give the same again.
  o->number = uint8_t((o->kind - 0xb1) % 3);
  o->flags |= 0x6;
  o->sub_state = 0;
  o->routine = kRoutineMain;
  o->frame_hook = obj_code_register(seal_frame);
  Model* m = o->model.get();
  // This is a pointer into the model's matrix and not a copy, so the bound follows the height that
  // seal_scale writes.
  if (m != nullptr) m->bound_centre = emu::to_addr(&m->root.row[3]);
  const Vec4 offset{0, -100, 0, 0};
  solid_sphere(o, Vec4{250, 200, 30, 0}, &offset);
  if (m != nullptr) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, true);
  SequencePlayer* p = o->sequence.get();
  const uint32_t data = seqreg_find_ssq(5, o->kind, kSsqVariant);
  const bool bound = p != nullptr && data != 0 && seq_bind(p, data, m) != 0;
  // A closed seal starts sequence 0 and gets its glows. One already opened is shown on the last
  // frame of sequence 1, without glows, so the opening is not played again.
  if (!shatter_flag_test(key(o, 0))) {
    if (bound) seq_set(p, 0);
    o->state = kWaiting;
    sobj5_b1_fx_spawn(o);
  } else {
    if (bound) {
      seq_set(p, 1);
      // The length is one more than the last frame's index, and the lower limit keeps an empty
      // sequence from asking for frame -1.
      seq_set_frame(p, std::max(0, seq_get_length(p) - 1));
    }
    o->state = kOpenInert;
  }
  if (m != nullptr && o->sub < 6)
    for (uint32_t part = 0; part < 2 && part < m->part_count; ++part) {
      const uint8_t* c = part == 0 ? kColours[o->sub].a : kColours[o->sub].b;
      model_part_set_colour(m, part, c[0], c[1], c[2]);
    }
  // An opened seal gets its trigger too, but in kOpenInert main_b1 does not look at it.
  seal_trigger(o);
}

bool trigger_fired(GameObject* o) {
  const TriggerNode* n = static_cast<ActorObject*>(o)->interaction_point.get();
  return n != nullptr && n->spare != 0;
}

// The stage check: open once every stage is lit, else light one more while the level suffices.
void stage_check(GameObject* o, LevelSealWork* w, SequencePlayer* p) {
  // This comes before the level test, so a seal with all its stages lit opens whatever the level
  // is now. With number 0 it holds at the first check, and the seal opens without lighting a
  // stage.
  if (o->sub_state == o->number) {
    w->events |= kEvOpening;
    if (p != nullptr && p->bound) seq_set(p, 1);
    o->state = kOpening;
    seal_sound(o, 0x01000000);
    return;
  }
  // The level is compared with the seal's full number and not with the next stage, so level 1
  // lights nothing on a number 2 seal. At level 2 that seal lights one stage at the first check
  // and another at the second, and opens at the third, with 90 updates between checks.
  if (o->number <= sobj_player_level()) {
    w->events |= o->sub_state == 0 ? kEvFirstStage : kEvLaterStage;
    ++o->sub_state;
    w->timer0 = kStageWait;
    // sub_state has already been raised here. The last stage is tested first, so on a number 1
    // seal its single stage gets the 0x05000000 sound and not the first-stage one.
    seal_sound(o, o->sub_state == o->number ? 0x05000000
                  : o->sub_state == 1       ? 0x03000000
                                            : 0x04000000);
    return;
  }
  // Failure drops all lit stages at once, and the seal can be used again from the start. The
  // signal flag is set here as well as at the end of a successful opening, so it tells that the
  // attempt is over and not how it ended.
  w->events |= kEvFailed;
  o->sub_state = 0;
  o->state = kWaiting;
  game_flag_set(kFlagSignal);
}

// One update runs in a fixed order: clear the events, follow the scene flag, run the state, then
// move the sequence. A sequence chosen by the state is therefore advanced and applied in the same
// update.
void main_b1(GameObject* o) {
  LevelSealWork* w = work_of(o);
  if (w == nullptr) return;
  w->events = 0;
  SequencePlayer* p = o->sequence.get();
  const bool scene = game_flag_test(kFlagScene);
  // step remembers whether the scene flag was set at the last update, so each branch runs once per
  // change. Entering restarts sequence 0, and leaving stops the sound that the last line of this
  // function starts.
  if (scene && o->step == 0) {
    o->step = 1;
    if (p != nullptr && p->bound) seq_set(p, 0);
  } else if (!scene && o->step != 0) {
    o->step = 0;
    se_stop(sound_id(o, 0), int32_t(emu::to_addr(o)));
  }
  switch (o->state) {
    case kWaiting:
      if (trigger_fired(o)) {
        o->state = kUsed;
        w->timer0 = kUseDelay;
      }
      break;
    case kUsed:
      if (--w->timer0 > 0) break;
      w->events |= kEvUsed;
      o->state = kChecking;
      w->timer0 = kStageWait;
      // A number 0 seal has no stage to light, so it plays here the sound that others play with
      // their last stage.
      seal_sound(o, o->number != 0 ? 0x02000000 : 0x05000000);
      break;
    case kChecking:
      if (--w->timer0 > 0) break;
      stage_check(o, w, p);
      break;
    case kOpening:
      // Without a bound sequence there is no end to wait for, and the seal becomes open on the
      // first update in this state.
      if (p != nullptr && p->bound && !seq_is_at_end(p)) break;
      o->state = kOpen;
      game_flag_set(kFlagSignal);
      // With this flag set, init_b1 builds the seal open the next time it is set up.
      shatter_flag_set(key(o, 0));
      break;
    default:
      break;
  }
  if (p == nullptr || !p->bound) return;
  seq_advance(p, 1);
  seq_apply(p);
  if (scene && o->state <= kUsed && p->frame == 1) seal_sound(o, 0);
}

// ---- The seal's effects ----

constexpr EffectId kGlowId = 0xff0002, kSparksId = 0x1ff0002;
constexpr uint32_t kSealFxCategory = 0x100004;
constexpr uint16_t kOwnerGone = 0x18;
// Glow i waits for bit i of this table, so the number decides how many light up: number 0 lights
// only glow 0, number 1 glows 0 and 1, and number 2 all three.
constexpr uint8_t kGlowBits[3] = {kEvUsed, kEvFirstStage, kEvLaterStage};
constexpr uint8_t kSparkPoolType = 4;
constexpr uint16_t kSparkPool = 4;
constexpr uint8_t kSparkLifeStep = 8;
enum : uint8_t { kGlowSetUp = 0, kGlowDark = 1, kGlowLit = 2, kGlowFading = 3 };

// This lies over the effect instance's raw parameter bytes and must not outgrow them. The owner's
// class and kind are kept so that fx_owner can check the object behind the pointer.
struct SealFx {
  uint8_t owner_class, owner_kind;
  uint8_t variant;  // 0 glow, 1 sparks
  uint8_t index;
  uint8_t state;
  uint8_t wait_bit;
  uint8_t spare[2];
  float level, flicker, brightness;
};
static_assert(sizeof(SealFx) <= sizeof(EffectInstance::parameters));
SealFx& fx_of(EffectInstance* e) { return *reinterpret_cast<SealFx*>(e->parameters); }

// Sixteen bits of the shared random state are scaled to 0 to 1, both ends included.
float frand() { return float((frand_step(g_System.fast_random[0]) >> 8) & 0xffff) / 65535.0f; }

// An owner counts as gone when it is invalid, carries either bit of kOwnerGone, or is no longer of
// the class and kind stored at creation. The last test catches a pointer that now leads to a
// different object.
GameObject* fx_owner(EffectInstance* e) {
  GameObject* o = e->owner.get();
  const SealFx& f = fx_of(e);
  if (o == nullptr || !obj_is_valid(o) || o->class_id != f.owner_class || o->kind != f.owner_kind ||
      (o->flags & kOwnerGone))
    return nullptr;
  return o;
}
uint8_t owner_events(GameObject* o) {
  const LevelSealWork* w = work_of(o);
  return w != nullptr ? w->events : 0;
}
// The model's root is preferred because its height includes the seal's scale, which o->position
// does not.
Vec4 owner_joint(GameObject* o) {
  const Model* m = o->model.get();
  return m != nullptr ? m->root.row[3] : o->position;
}

EffectInstance* fx_make(GameObject* o, EffectId id, uint8_t variant, uint8_t index) {
  EffectInstance* e = effect_create(id, kSealFxCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(sobj5_b1_fx_update);
  e->owner = o;
  e->draw_kind = 0;
  // The whole block is written at once, so nothing left in the parameters can reach the first
  // update, and state 0 makes it run its set-up.
  fx_of(e) = SealFx{o->class_id, o->kind, variant, index, 0, 0, {}, 0.0f, 0.0f, 0.0f};
  return e;
}

// A dark glow waits for its event, a lit one brightens, and a fading one shrinks until it ends.
// Alpha and size are worked out afresh each time from flicker, brightness and level, so the states
// change only those three.
void glow_update(EffectInstance* e, GameObject* o) {
  SealFx& f = fx_of(e);
  const uint8_t ev = owner_events(o);
  switch (f.state) {
    case kGlowSetUp:
      f.level = 1.0f;
      f.flicker = f.brightness = 0.0f;
      f.wait_bit = kGlowBits[std::min<uint8_t>(f.index, 2)];
      f.state = kGlowDark;
      effect_frame_list(e, 0);
      e->flags |= kEffectVisible;
      break;
    case kGlowDark:
      // The event bit is gone at the seal's next update, so the change is latched in the state.
      // The sparks are made here, once for each lighting.
      if (ev & f.wait_bit) {
        fx_make(o, kSparksId, 1, f.index);
        f.state = kGlowLit;
        break;
      }
      f.brightness = std::max(0.0f, f.brightness - 0.1f);
      f.flicker = frand();
      break;
    case kGlowLit:
      // Brightness takes about ten updates to fill, and the flicker is drawn anew only once it is
      // full.
      f.brightness = std::min(1.0f, f.brightness + 0.1f);
      if (f.brightness >= 1.0f) f.flicker = frand();
      if (ev & kEvFailed) f.state = kGlowDark;
      if (ev & kEvOpening) f.state = kGlowFading;
      break;
    case kGlowFading:
      // From 1.0 this takes about fifty updates. The return below leaves the last colour and size
      // in place for an effect that is ending.
      f.level -= 0.02f;
      if (f.level < 0.02f) {
        e->flags |= kEffectKillAfter;
        return;
      }
      break;
    default:
      break;
  }
  e->position = owner_joint(o);
  // At full level a dark glow has alpha 80 to 87 and size 200 to 220. A fully lit one has alpha
  // 120 to 127 and size 300 to 320.
  const float alpha = (f.flicker * 7 + f.brightness * 40 + 80) * f.level;
  const float size = (f.flicker * 20 + f.brightness * 100 + 200) * f.level;
  e->colour = (e->colour & 0xffffff) | uint32_t(std::clamp(alpha, 0.0f, 255.0f)) << 24;
  e->scale = uint16_t(std::max(0.0f, size));
}

// The first update creates the particle pool, and the effect ends if that fails. Afterwards the
// live sparks are moved before new ones are added, so a new spark is first drawn where it was
// born.
void sparks_update(EffectInstance* e, GameObject* o) {
  SealFx& f = fx_of(e);
  if (f.state == 0) {
    if (particle_pool_create(e, kSparkPoolType, kSparkPool) == 0) {
      e->flags |= kEffectKillAfter;
      return;
    }
    f.state = 1;
    e->flags |= kEffectVisible;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  // The sparks rise and fade; a spent one goes back to the pool.
  particle_pool_each(pool, [](ParticleEntry* p) -> int32_t {
    auto* s = reinterpret_cast<SpriteParticle*>(p);
    float rise;
    // The rise speed lies in the bytes just after the SpriteParticle, outside the struct, hence
    // the memcpy. The pool's entries must have room for this extra float.
    std::memcpy(&rise, reinterpret_cast<uint8_t*>(s + 1), sizeof rise);
    s->position.y += rise;
    // Testing before the subtraction keeps the unsigned life from wrapping. From 128 in steps of 8
    // a spark fades 15 times and is given back on the 16th pass.
    if (p->life <= p->life_step) return 0;
    p->life = uint8_t(p->life - p->life_step);
    s->colour = (s->colour & 0xffffff) | uint32_t(p->life) << 24;
    return 1;
  });
  if (owner_events(o) & (kEvOpening | kEvFailed)) return;
  const Vec4 at = owner_joint(o);
  // Three or four sparks an update, as long as the pool has a free entry.
  const int n = 3 + int(frand_step(g_System.fast_random[0]) >> 8 & 1);
  for (int k = 0; k < n; ++k) {
    ParticleEntry* p = particle_alloc(pool);
    if (p == nullptr) break;
    auto* s = reinterpret_cast<SpriteParticle*>(p);
    const int32_t angle = int32_t(frand_step(g_System.fast_random[0]) >> 8) & 0xfff;
    // Sparks are born on a ring 100 to 140 units from the seal's centre, level with it.
    const float r = 100.0f + 40.0f * frand();
    s->position = Vec4{at.x + r * calc_cos(angle), at.y, at.z + r * calc_sin(angle), 1.0f};
    s->scale = uint16_t(frand() * 0.2f * 4096.0f);
    // The alpha byte 0x80 matches the starting life, since the pass above copies life into alpha.
    s->colour = 0x80ffffff;
    s->frame = e->frame;
    p->life = 0x80;
    p->life_step = kSparkLifeStep;
    const float rise = 0.03f + 0.05f * frand();
    std::memcpy(reinterpret_cast<uint8_t*>(s + 1), &rise, sizeof rise);
  }
}

void chest_run(GameObject* o) {
  if (o->routine == kRoutineInit) init_b0(o);
}

}  // namespace

// Without a character block the level reads as 0, which is enough for a number 0 seal only.
uint8_t sobj_player_level() {
  const CharacterBlock* b = pl_block_of(&game_player());
  return b != nullptr ? b->weapon_level : 0;
}

// All three glows are made whatever the seal's number, and each then waits for its own event.
void sobj5_b1_fx_spawn(GameObject* o) {
  for (uint8_t i = 0; i < 3; ++i) fx_make(o, kGlowId, 0, i);
}

// The owner is checked before either variant runs, so both can use it without a null test. When it
// is gone the pointer is dropped and the effect is marked to end.
void sobj5_b1_fx_update(EffectInstance* e) {
  GameObject* o = fx_owner(e);
  if (o == nullptr) {
    e->owner = nullptr;
    e->flags |= kEffectKillAfter;
    return;
  }
  if (fx_of(e).variant == 0)
    glow_update(e, o);
  else
    sparks_update(e, o);
}

void sobj5_b0_run(GameObject* o) { chest_run(o); }
void sobj5_b1_run(GameObject* o) { sobj_kind_run(o, init_b1, main_b1); }
