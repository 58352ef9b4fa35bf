// Area 0x71B: the hall of 0x70B after the fight with its special enemy. Its 'E' event plays a
// long scene: bursts on an enemy actor's joints, a column of forty flashes, four lightning bolts
// whose two scrolling layers shimmer, an aura of sparks on the player, a post-effect module and
// the enemy's model fading; its exits lead back to 0x711 and on to area 0x408.
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_102_fx.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/joint_position.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/scroll_layer.h"
#include "game/object/collision_group.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

using a102::get;
using a102::put;

// Flag 331 picks the room as it stands after the fight, and flag 345 keeps the 'E' event from
// being accepted once it has been seen.
constexpr uint32_t kFlagE0Seen = 345, kFlagFought = 331, kFlagExit = 3072;
constexpr int32_t kEventFile = 934;
constexpr uint8_t kEventEnemySet = 4;
constexpr uint32_t kPlacedEffects = 1;

constexpr AreaEntryPoint kEntries[] = {{2000, 1000, 4815, 2048}, {2000, 1000, 2600, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {{0, 5, 21, 0, 0, 1, {}, 0, 2000, 1000, 5000}, {-1}};
// Spawned only when flag 331 is set, and then before kObjects, which is spawned in both states of
// the room.
constexpr AreaObjectRecord kFoughtObjects[] = {{0, 6, 95, 0, 0, 1, {}, 0, 1900, 1000, 3600},
                                               {0, 6, 95, 0, 1, 1, {}, 0, 2100, 1000, 3600},
                                               {-1}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x711, 3}, 0, 1, 0},
    {0, {0, 0}, 0, 2, kAccept71bE0},
    {1, {0x408, 0}, 0, 3, kAccept703Flag3072Set},
    {11, {0x71b, 0}, 0, 4, 0},
    {13, {0, 0}, 0, 5, 0},
    {-1},
};
// The count includes the closing {-1} row: five real triggers plus the terminator.
static_assert(std::size(kTriggers) == 6);
constexpr AreaExitHookTable kCallbacks = {{kAscr71bPrefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE71baEffect, "E71BA_EFFECT_CONTROL"},
    {kCtlE71baScrefc, "E71BA_SCREFC_CONTROL"},
    {kCtlE71baEm1b, "E71BA_EM1B_CONTROL"},
    {kCtlE71bbNextArea, "E71BB_NEXT_AREA_READ"},
    {},
};
constexpr WaterSurface kWaters[] = {ascr_water_record(2, 0, 1500, 990, 2500, 2500, 990, 5000, 64,
                                                      64, 0.4f, -8, 0, 0.994f, 768, 0.01f),
                                    WaterSurface{}};
// The two rows differ in one field only, 2 once the fight is over and 1 while it is still to come;
// ascr_71b_main moves exactly one of them.
constexpr CollisionGroupRequest kFoughtRow = {0, 1, {}, 2, {}, {}, {}};
constexpr CollisionGroupRequest kWaitingRow = {0, 1, {}, 1, {}, {}, {}};
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {2000, 1220, 4850}},
};
// Area descriptions 0 and 1 belong to the room itself. The scene numbers its own from 0 and
// descriptions() adds this count, so changing it shifts every description the scene spawns.
constexpr uint32_t kSetupDescriptions = 2;
constexpr int32_t kSlot0Set3[] = {917, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_71b_prefetch_0() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot0Set3}); }

// The setup below runs only while the area step is 0; on any other step the call just keeps the
// ambient sounds going and returns.
void ascr_71b_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_install_controllers(kControllerList);
  const bool fought = flag(kFlagFought);
  if (fought) scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  if (fought) {
    area_spawn_objects(kFoughtObjects);
    collision_group_move(&kFoughtRow);
    // These go into effect category 1, apart from category 2 used for what the scene creates. A
    // description that is absent is skipped, and the loop goes on to the next.
    for (uint32_t n = 0; n < kSetupDescriptions; ++n)
      if (const EffectDescription* d = ascr_area_description(n))
        fx03_spawn_from_desc(d, kPlacedEffects);
    g_EffectManager.placed_effects = 1;
  } else {
    collision_group_move(&kWaitingRow);
  }
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// The event's mask bit and its two extra resources are asked for under the same flags that
// ascr_71b_accept_e0 tests, so they are requested only while the event can still play. The event
// file and the triggers are set up in every case.
void ascr_71b_event_setup() {
  if (!flag(kFlagE0Seen) && flag(kFlagFought)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 11, nullptr);
    res_request_by_kind(2, 27, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Refuses before the fight and after the event has been seen. The enemy set changes only on
// acceptance, so a refused call leaves the area state untouched.
int32_t ascr_71b_accept_e0() {
  if (flag(kFlagE0Seen) || !flag(kFlagFought)) return 0;
  g_AreaState.emset = kEventEnemySet;
  return 1;
}

// ---- The caller-installed kinds.

namespace {

// These values are the top byte of the effect ids and choose the branch in ascr_71b_effect_update:
// 0x02ff0002 >> 24 is 2, a flash. An id and its kind must be changed together.
enum Kind : uint8_t { kBurst = 0, kBolt = 1, kFlash = 2, kAura = 3, kSpark = 4 };
// Parameter bytes after the creator's p (byte 0): a started byte, a phase byte, two counters.
enum : uint32_t { kP = 0, kStarted = 1, kPhase = 2, kCountA = 4, kCountB = 6, kSize = 8 };

uint32_t second_word() { return frand_step(g_System.fast_random[1]); }
// One random word serves several values by way of different shifts, as 11, 14 and 17 do for x, y
// and z; the callers subtract 0.5 before scaling so that the offset can go either way.
float table(uint32_t r, int shift) { return frand_value(r, shift); }
// A missing object counts as ending too, so one test covers both cases before any joint is read.
bool ending(const GameObject* o) { return !o || a102::removing(o); }
// Only marks the effect; the calling function carries on. Callers therefore return by themselves,
// and bolt() and aura() look at the flag after their start helpers to see whether the start
// failed.
void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// Kind 0: one burst at a joint of the actor, then gone.
void joint_burst(EffectInstance* e) {
  // Parameter 0 takes joint 17 with an x offset of -45, parameter 1 takes joint 22 with +45; the
  // scene fires one of each.
  constexpr uint32_t kJoints[2] = {17, 22};
  constexpr Vec4 kOffsets[2] = {{-45, 3, -4, 1}, {45, 3, -4, 1}};
  constexpr Vec4 kDrift = {0, -0.4f, 0, 0};
  constexpr uint32_t kColour = 0x7f3080ff, kSpreads = 0x0fff07ff;
  GameObject* owner = e->owner.get();
  const uint32_t p = e->parameters[kP] & 1;
  if (!ending(owner)) {
    const Vec4 at = a102::joint_point(owner, kJoints[p], kOffsets[p]);
    const uint32_t r = second_word();
    // Four byte-sized fields in one word. The lowest is 20 to 27: with 5 as the random part it is
    // 25, and the whole word is 0x02010119.
    const uint32_t counts = (20 + (r >> 8 & 7)) | 1u << 8 | 1u << 16 | 2u << 24;
    fx00_spawn_burst(at, kDrift, 2, kColour, counts, kSpreads, 0, 0, 7.2f, 0.0f);
  }
  // Reached with or without a burst, so an owner that has gone does not leave the effect waiting.
  kill(e);
}

// Gives the two scroll rects shared by the bolts, or null when the table has no address.
// bolt_start fills them and bolt_layers asks again on each frame, so both depend on the same
// static table leading to the same two records.
UvRect* uv_rects() {
  static constexpr UvRect kNone[2] = {};
  const uint32_t at = ascr_console_table(kNone);
  return at ? emu::to_ptr<UvRect>(at) : nullptr;
}

// Kind 1: a bolt between the column's top and foot; p = 0 also drives the two layers.
constexpr uint8_t kBoltPoints = 17;
// The column is 760 units high, which matches forty flashes set 19 units apart; a change to the
// top or foot has to be carried over to flash().
constexpr float kColumnX = 2000, kColumnZ = 2000, kRadius = 30, kTop = 1760, kFoot = 1000;
// Lengths in calls of bolt(): 8 + 36 + 16 = 60, and the bolt is killed on the 60th.
constexpr uint8_t kRise = 8, kHold = 36, kFall = 16, kFull = 127;

void bolt_start(EffectInstance* e) {
  const uint8_t p = e->parameters[kP];
  // The second byte carries kBoltPoints - 1 = 16, one less than the points used; this is why
  // bolt_points compares trail->n + 1 with kBoltPoints.
  if (!trail_create(e, 19u | uint32_t(kBoltPoints - 1) << 8 | 0u << 16 | 1u << 24)) {
    kill(e);
    return;
  }
  effect_frame_list(e, p & 1);
  e->colour = 0x007f7f7f;
  e->scale = 8192;
  e->depth_bias = -20;
  // Angles count 4096 to a turn, so bolts 0 to 3 get 256, 1280, 2304 and 3328. For x the plain
  // quarter is used, giving 2000, 2030, 2000 and 1970; z adds 1024 to the angle, which turns the
  // sine into a cosine.
  const int32_t angle = (p * 1024 + 256) & 0xfff;
  // The ends as given: x by the bolt's quarter, z by its angle.
  const float x = kColumnX + kRadius * calc_sin((p & 3) * 1024);
  const float z = kColumnZ + kRadius * calc_sin(angle + 1024);
  // Bolts 2 and 3 run from the top to the foot, bolts 0 and 1 from the foot to the top. position
  // and prev_position serve here as the two fixed ends, which bolt_points reads back on each
  // frame.
  const bool from_top = (p & 2) != 0;
  e->position = Vec4{x, from_top ? kTop : kFoot, z, 1};
  e->prev_position = Vec4{x, from_top ? kFoot : kTop, z, 1};
  e->parameters[kPhase] = 0;
  put<uint16_t>(e, kCountA, 0);
  // The rects are shared, so bolt 0 alone prepares them, one at 0 and one at 64 across its own
  // texture. The other bolts must not do it again.
  if (p == 0)
    if (UvRect* r = uv_rects()) {
      ascr_uv_rect_init(&r[0], e->texture.get(), 0, 0, 64, 512, 0, 0);
      ascr_uv_rect_init(&r[1], e->texture.get(), 64, 0, 64, 512, 0, 0);
    }
}

// The alpha of the rise, the hold and the fall; false once the fall is over.
bool bolt_alpha(EffectInstance* e) {
  // The count is raised before use, so the rise starts at 127 * 1 / 8 = 15 and reaches 127 on the
  // eighth call. Each change of phase puts it back to 0, and the next phase again begins with 1.
  // Halfway through the fall, n = 8 gives 127 - 63 = 64.
  uint16_t n = uint16_t(get<uint16_t>(e, kCountA) + 1);
  uint8_t& phase = e->parameters[kPhase];
  uint32_t alpha = kFull;
  if (phase == 0) {
    alpha = kFull * n / kRise;
    if (n >= kRise) phase = 1, n = 0;
  } else if (phase == 1) {
    if (n >= kHold) phase = 2, n = 0;
  } else {
    alpha = kFull - kFull * n / kFall;
    if (n >= kFall) return false;
  }
  put<uint16_t>(e, kCountA, n);
  fx03::set_alpha(e, alpha);
  return true;
}

// Builds the whole line anew on each frame: the ends stay fixed while the 15 points between get
// fresh offsets, scaled by 16 in x and z and by 8 in height. Without the offset, point 8 has t =
// 0.5 and stands at height 1380.
void bolt_points(EffectInstance* e) {
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  // The loop writes 17 points whatever the trail's size, so a shorter trail has to be turned away
  // here.
  if (!trail || !trail->points || trail->n + 1 < kBoltPoints) return;
  Vec4* p = trail->points.get();
  const Vec4 a = e->position, b = e->prev_position;
  p[0] = a;
  p[kBoltPoints - 1] = b;
  for (uint32_t i = 1; i + 1 < kBoltPoints; ++i) {
    const float t = float(i) / float(kBoltPoints - 1);
    const uint32_t r = second_word();
    p[i] = Vec4{a.x + (b.x - a.x) * t + (table(r, 11) - 0.5f) * 16,
                a.y + (b.y - a.y) * t + (table(r, 14) - 0.5f) * 8,
                a.z + (b.z - a.z) * t + (table(r, 17) - 0.5f) * 16, 1};
  }
  trail->tail_alpha = fx03::alpha(e);
  trail->filled = kBoltPoints - 1;
  trail->drawn = kBoltPoints;
}

// Draws a new vertical speed for both rects on each frame, which makes the layers shimmer rather
// than scroll evenly. The size is at most 0x3fff = 16383, so it fits int16_t with either sign. The
// rects are linked again on each call, and bolt() calls this for bolt 0 only, so four bolts do not
// link them four times.
void bolt_layers() {
  UvRect* r = uv_rects();
  if (!r) return;
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t s = second_word();
    const int32_t v = int32_t(s >> 11 & 0x3fff);
    r[k].dv = int16_t(s >> 8 & 1 ? -v : v);
    r[k].du = 0;
    ascr_uv_rect_link(&g_ScrollLayers, &r[k]);
  }
}

void bolt(EffectInstance* e) {
  if (!e->parameters[kStarted]) {
    e->parameters[kStarted] = 1;
    bolt_start(e);
    // A failed trail only sets the kill flag, so the first frame has to stop here.
    if (e->flags & kEffectKillAfter) return;
  }
  if (!bolt_alpha(e)) {
    kill(e);
    return;
  }
  bolt_points(e);
  if (e->parameters[kP] == 0) bolt_layers();
}

// Kind 2: flash p of the column, from its top down; the lower it stands the later and shorter.
void flash(EffectInstance* e) {
  const uint8_t p = e->parameters[kP];
  if (!e->parameters[kStarted]) {
    e->parameters[kStarted] = 1;
    e->flags |= kEffectVisible;
    effect_frame_list(e, 0);
    // 40 * 102.4 is 4096, so the flashes share out one full turn down the column: flash 10 stands
    // at 1024, a quarter turn, and flash 39 at 3993.
    e->rotation = uint16_t(int32_t(float(p) * 102.4f) & 0x7fff);
    e->position = Vec4{kColumnX, kTop - 19.0f * float(p), kColumnZ, 1};
    e->colour = 0x00204024;
    e->scale = 768;
    e->depth_bias = -50;
    // Delay and hold always add up to 68, so the flashes light up from the top down but go out
    // together. With four calls of brightening, each starts to fade on its 73rd call and is killed
    // on its 80th, whether p is 0 (0 and 68) or 39 (19 and 49).
    put<uint16_t>(e, kCountA, uint16_t(p / 2));
    put<uint16_t>(e, kCountB, uint16_t(68 - p / 2));
    e->parameters[kPhase] = 0;
  }
  uint16_t delay = get<uint16_t>(e, kCountA), hold = get<uint16_t>(e, kCountB);
  uint8_t& phase = e->parameters[kPhase];
  const uint32_t alpha = fx03::alpha(e);
  if (phase == 0) {
    if (delay > 0)
      --delay;
    else
      phase = 1;
  }
  // A separate test rather than an else: the call that finds the delay used up also takes the
  // first brightening step. Alpha goes 4, 8, 12, 16 and stays at 16 for the hold.
  if (phase == 1) {
    fx03::set_alpha(e, alpha + 4 >= 16 ? 16 : alpha + 4);
    if (alpha + 4 >= 16) phase = 2;
  } else if (phase == 2) {
    if (hold > 0) --hold;
    if (hold == 0) phase = 3;
  } else if (phase == 3) {
    fx03::set_alpha(e, alpha > 2 ? alpha - 2 : 0);
    if (alpha <= 2) kill(e);
  }
  put(e, kCountA, delay);
  put(e, kCountB, hold);
}

// Kind 3: the player's aura, one particle on each joint of its effect joint set; sparks leave
// the joints its joint string lists.
constexpr uint32_t kJointTable = 0, kJointLists = 1;
// With the three calls of the rise the aura lasts 3 + 2026 + 120 = 2149 calls.
constexpr uint16_t kAuraLife = 2026, kAuraFade = 120;
constexpr uint8_t kAuraAlpha = 31;
constexpr EffectId kSparkId = 0x04ff0005;
// Values up to and including 63 are joints. 128 sends the cursor back to the start, and anything
// else above 63 stops the sparks for good, because the cursor then stays on it.
constexpr uint8_t kStringEnd = 63, kStringRestart = 128;

const uint8_t* joint_rows(const GameObject* o, uint32_t* count) {
  *count = o->effect_params[0];
  return o->effect_data[kJointTable].get();
}
// The list data begins with the 32-bit address of the first string, copied out bytewise because
// the data is a plain byte pointer. No data, a zero address or one out of range gives null, and
// the aura then runs without sparks.
const uint8_t* joint_string(const GameObject* o) {
  const uint8_t* lists = o->effect_data[kJointLists].get();
  if (!lists) return nullptr;
  uint32_t first;
  std::memcpy(&first, lists, sizeof first);
  return first && emu::mem_range_ok(first, 1) ? emu::to_ptr<uint8_t>(first) : nullptr;
}

void aura_start(EffectInstance* e, GameObject* owner) {
  uint32_t count = 0;
  const uint8_t* rows = joint_rows(owner, &count);
  // Fewer than two joints, no joint table or no pool ends the aura before it becomes visible.
  if (!rows || count < 2 || !particle_pool_create(e, 6, uint16_t(count))) {
    kill(e);
    return;
  }
  e->colour = 0x0008100c;
  e->depth_bias = -50;
  e->flags |= kEffectVisible;
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  for (uint32_t i = 0; i < count; ++i) {
    auto* s = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
    if (!s) break;
    uint32_t value;
    std::memcpy(&value, rows + 4 * i, sizeof value);
    // Each row is four bytes: the joint in the lowest and a size in the upper half. 0x00140011
    // means joint 17 at scale 20 * 30 = 600. The scale is cut to 16 bits, so sizes above 2184
    // would wrap. family_byte keeps the joint number for aura() to read back.
    s->head.family_byte = uint8_t(value & 0xff);
    s->scale = uint16_t((value >> 16) * 30);
    s->colour = e->colour;
  }
  put<uint16_t>(e, kCountA, kAuraLife);
  put<uint16_t>(e, kCountB, 0);
  e->parameters[kPhase] = 0;
}

// Makes at most one spark a call, walking the owner's joint string. Cursor and gap live in the two
// bytes after the common parameters. After a spark the gap is 3 or 4, so the next comes 4 or 5
// calls later; after a restart the pause is 8 to 15 calls.
void aura_spark(EffectInstance* e, GameObject* owner) {
  const uint8_t* string = joint_string(owner);
  if (!string) return;
  uint8_t& cursor = e->parameters[kSize];
  uint8_t& gap = e->parameters[kSize + 1];
  if (gap > 0) {
    --gap;
    return;
  }
  uint8_t joint = string[cursor];
  // Must come before the test against 63, which would also catch 128 and end the sparks instead of
  // starting the string over.
  if (joint == kStringRestart) {
    cursor = 0;
    gap = uint8_t(8 + (second_word() >> 8 & 7));
    return;
  }
  if (joint > kStringEnd) return;
  if (EffectInstance* s = effect_create(kSparkId, e->category)) {
    s->owner = owner;
    s->parameters[kP] = joint;
    // The spark borrows the aura's update routine; its own id, with 4 in the top byte, leads it to
    // spark(). The bytes that hold cursor and gap in the aura hold a 16-bit size of 16 here.
    s->update = e->update;
    put<uint16_t>(s, kSize, 16);
  }
  // The cursor moves on even when no spark could be created, so a full effect pool skips a joint
  // instead of holding up the string.
  ++cursor;
  gap = uint8_t(3 + (second_word() >> 8 & 1));
}

void aura(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (ending(owner)) {
    kill(e);
    return;
  }
  if (!e->parameters[kStarted]) {
    e->parameters[kStarted] = 1;
    aura_start(e, owner);
    if (e->flags & kEffectKillAfter) return;
  }
  uint16_t life = get<uint16_t>(e, kCountA), n = get<uint16_t>(e, kCountB);
  uint8_t& phase = e->parameters[kPhase];
  uint32_t alpha = kAuraAlpha;
  if (phase == 0) {
    ++n;
    alpha = kAuraAlpha * n / 3;
    if (n >= 3) phase = 1, n = 0;
  } else if (phase == 1) {
    // Flickers between 31 and 38 while the aura lives; the fade below starts again from 31, and
    // after 60 of its 120 calls stands at 16.
    alpha = kAuraAlpha + (second_word() >> 8 & 7);
    aura_spark(e, owner);
    if (life > 0) --life;
    if (life == 0) phase = 2, n = 0;
  } else {
    ++n;
    alpha = n >= kAuraFade ? 0 : kAuraAlpha - kAuraAlpha * n / kAuraFade;
    if (n >= kAuraFade) {
      kill(e);
      return;
    }
  }
  fx03::set_alpha(e, alpha);
  put(e, kCountA, life);
  put(e, kCountB, n);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (!pool) return;
  // Follows the pool's active list by index. Each particle is put back on its joint, so the aura
  // moves with the player, and the frame's alpha replaces the top byte of the colour: 31 gives
  // 0x1f08100c.
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* s = reinterpret_cast<SpriteParticle*>(particle_entry(pool, i));
    if (!s) break;
    Vec4 at;
    joint_world_position(owner, uint16_t(0x8000 | s->head.family_byte), &at);
    s->position = at;
    s->colour = (e->colour & 0x00ffffffu) | alpha << 24;
    i = s->head.next;
  }
}

// Kind 4: a spark that rides its joint (or drifts) for 3 to 6 frames, flickering between two
// images.
void spark(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  // When the owner is being removed the reference is dropped, and the spark drifts on from its
  // last joint position for the rest of its life.
  if (owner && a102::removing(owner)) e->owner = owner = nullptr;
  const uint32_t r = second_word();
  e->acceleration = Vec4{(table(r, 11) - 0.5f) * 0.8f, (table(r, 14) - 0.5f) * 0.8f,
                         (table(r, 17) - 0.5f) * 0.8f, 0};
  if (!e->parameters[kStarted]) {
    e->parameters[kStarted] = 1;
    e->flags |= kEffectVisible;
    e->colour = 0x40406080;
    e->depth_bias = -50;
    put<uint16_t>(e, kCountA, uint16_t(3 + (second_word() >> 8) % 4));
  }
  if (owner) {
    joint_world_position(owner, uint16_t(0x8000 | e->parameters[kP]), &e->position);
  } else {
    e->velocity = Vec4{e->velocity.x + e->acceleration.x, e->velocity.y + e->acceleration.y,
                       e->velocity.z + e->acceleration.z, 0};
    e->position = Vec4{e->position.x + e->velocity.x, e->position.y + e->velocity.y,
                       e->position.z + e->velocity.z, 1};
  }
  const uint16_t count = get<uint16_t>(e, kCountB);
  // Image, scale and rotation change on even counts only, so each look lasts two frames. With the
  // size of 16 set by aura_spark the scale is 96 to 127.
  if (count % 2 == 0) {
    const uint32_t s = second_word();
    effect_frame_list(e, s >> 8 & 1);
    e->scale = uint16_t(6 * get<uint16_t>(e, kSize) + (s >> 11 & 31));
    e->rotation = uint16_t(s >> 14 & 0xfff);
  }
  put<uint16_t>(e, kCountB, uint16_t(count + 1));
  uint16_t life = get<uint16_t>(e, kCountA);
  // The test for 0 comes first so that the unsigned count cannot wrap round to 65535.
  if (life == 0 || --life == 0) kill(e);
  put(e, kCountA, life);
}

}  // namespace

// The one update routine behind all five kinds; own() and aura_spark both install it, and the top
// byte of the id decides what runs. An id with any other top byte is left as it is.
void ascr_71b_effect_update(EffectInstance* e) {
  switch (uint8_t(e->id >> 24)) {
    case kBurst:
      joint_burst(e);
      break;
    case kBolt:
      bolt(e);
      break;
    case kFlash:
      flash(e);
      break;
    case kAura:
      aura(e);
      break;
    case kSpark:
      spark(e);
      break;
    default:
      break;
  }
}

const UvRect* ascr_71b_uv_rects() { return uv_rects(); }

// ---- The controllers.

namespace {

constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kActorSlot = 2;
constexpr EffectId kBurstId = 0x00ff0000, kFlashId = 0x02ff0002, kBoltId = 0x01ff032c;
constexpr EffectId kAuraId = 0x03ff0002;
constexpr uint32_t kFlashes = 40, kBolts = 4;

// Creates a scene effect with this file's update routine. It returns null when none could be
// created, and the scene's steps ignore the result, so a missing effect does not stop the rest.
EffectInstance* own(EffectId id, GameObject* owner, uint8_t p) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (!e) return nullptr;
  e->update = effect_routine_id(ascr_71b_effect_update);
  e->owner = owner;
  e->parameters[kP] = p;
  return e;
}

// Both ends are included and kSetupDescriptions is added: descriptions(3, 5) spawns area
// descriptions 5, 6 and 7.
void descriptions(uint32_t first, uint32_t last) {
  for (uint32_t n = first; n <= last; ++n)
    if (const EffectDescription* d = ascr_area_description(kSetupDescriptions + n))
      fx03_spawn_from_desc(d, kEventEffects);
}

// The controller looks only at the step it stands on, so the frames must not go down from one row
// to the next. Equal frames are allowed: the two rows at 1290 run on consecutive calls. A null
// run, as in the last row, just uses up the step.
struct SceneStep {
  uint16_t frame;
  bool needs_actor;
  void (*run)(GameObject* actor);
};
constexpr SceneStep kScene[] = {
    {204, true,
     [](GameObject* a) {
       fx07_spawn_row(a, 23, 17, 25, Vec4{-10, 3, 0, 1}, Vec4{-80, 3, 0, 1});
       fx07_spawn_row(a, 23, 22, 25, Vec4{10, 3, 0, 1}, Vec4{80, 3, 0, 1});
     }},
    {410, true,
     [](GameObject* a) {
       fx07_spawn_row(a, 23, 17, 16, Vec4{-10, 3, 0, 1}, Vec4{-80, 3, 0, 1});
     }},
    {426, true, [](GameObject* a) { own(kBurstId, a, 0); }},
    {454, true, [](GameObject* a) { own(kBurstId, a, 1); }},
    {1254, false, [](GameObject*) { descriptions(0, 2); }},
    {1270, false,
     [](GameObject*) {
       for (uint8_t p = 0; p < kFlashes; ++p) own(kFlashId, nullptr, p);
     }},
    {1286, false, [](GameObject*) { descriptions(3, 5); }},
    {1290, false,
     [](GameObject*) {
       for (uint8_t p = 0; p < kBolts; ++p) own(kBoltId, nullptr, p);
     }},
    {1290, false, [](GameObject*) { own(kAuraId, &game_player(), 0); }},
    {1346, false, [](GameObject*) { descriptions(6, 9); }},
    {3200, false, nullptr},
};

constexpr int32_t kScreenModule = 8;
constexpr AreaModuleSwitch kModuleSwitches[] = {{1346, 1}, {3313, 0}};

// The fade passes 128, 126 and so on down to 2, which takes 64 calls, and hides the parts on the
// 65th. The step must divide the start value: the count is unsigned, and a step of 3 would go from
// 2 to 65535 and never end.
constexpr uint16_t kFadeFrom = 708;
constexpr uint8_t kFadeFull = 128, kFadeStep = 2;
constexpr uint32_t kFadedParts[2] = {16, 18};
constexpr uint32_t kAlphaFixed = 0x64;

constexpr int32_t kNextArea[] = {195, 822, 823, 403, 196, -1};

}  // namespace

// One step a call: a step that needs the actor makes nothing without one, but still moves on.
void E71BA_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped() || state->step >= std::size(kScene)) return;
  const SceneStep& s = kScene[state->step];
  if (progress().event_frame < s.frame) return;
  // Raised before the actor is checked, so a step that finds no actor is not tried again later.
  ++state->step;
  GameObject* actor = ascr_event_slot(kActorSlot);
  if (!s.run || (s.needs_actor && !actor)) return;
  s.run(actor);
}

void E71BA_SCREFC_CONTROL(ControllerState* state) {
  ascr_module_control(state, kScreenModule, kModuleSwitches);
}

// The fade runs on to its end whatever the event does.
void E71BA_EM1B_CONTROL(ControllerState* state) {
  if (state->step == 0) {
    if (progress().event_frame < kFadeFrom) return;
    state->word = kFadeFull;
    state->step = 1;
  }
  if (state->step != 1) return;
  // The actor is looked up again on each call. If it or its model is missing, the count still goes
  // down and the fade ends on time.
  GameObject* actor = ascr_event_slot(kActorSlot);
  Model* model = actor ? actor->model.get() : nullptr;
  if (state->word > 0) {
    if (model)
      for (uint32_t part : kFadedParts)
        model_part_set_alpha_blend(model, part, kAlphaFixed, state->word);
    state->word = uint16_t(state->word - kFadeStep);
    return;
  }
  // At the end the parts get the hidden flag instead of an alpha of 0; step 2 then keeps the
  // controller idle.
  if (model)
    for (uint32_t part : kFadedParts)
      if (ModelPart* p = model_part(model, part)) p->flags |= kPartHidden;
  state->step = 2;
}

void E71BB_NEXT_AREA_READ(ControllerState* state) {
  // Waits for event frame 1 and then asks for the files a single time, as step 1 shuts out later
  // calls.
  if (state->step != 0 || progress().event_frame < 1) return;
  state->step = 1;
  loader_next_area_read(kNextArea);
}

// ---- Areas 0x71C and 0x71D.

namespace {

constexpr AreaObjectRecord kNoObjects[] = {{-1}};
constexpr TriggerRecord kNoTriggers[] = {{-1}};
constexpr AreaEntryPoint kEntry71c[] = {{2134, 840, 1000, 0}};
constexpr AreaEntryPoint kEntry71d[] = {{12550, 1000, 9200, 2048}};

// Shared setup for rooms with neither objects nor triggers. The caller passes only the placing of
// the player, which has to happen after ascr_setup_begin; once the area step has left 0 there is
// nothing more to do.
void bare_room(void (*place)()) {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  place();
  area_spawn_objects(kNoObjects);
  ascr_register_triggers(kNoTriggers);
}

}  // namespace

void ascr_71c_main() {
  bare_room([] { ascr_place_player(kEntry71c); });
}
void ascr_71d_main() {
  bare_room([] { ascr_place_player(kEntry71d); });
}
