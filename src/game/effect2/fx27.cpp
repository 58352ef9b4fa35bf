// Family 27's main, its spawners and its kinds: the segment landing with its ground mark and
// splash, the drops off the segmented part's joints with their mist, and the tip spray.
#include "game/effect2/fx27.h"

#include <algorithm>
#include <tuple>

#include "class/c_model.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace {

using fx2::Rand;

// Shows wetness thrown off by a segmented part, in three separate chains. A landing lives one
// update and leaves a flat ground mark and a rising splash. The drops effect looks at the part's
// joints on each update and lets those in the wet state release particles and a mist; the spray
// throws particles from one fixed joint. Drops and spray each own a particle pool, created on
// their first update, and step it after adding new particles. drop_step also needs g_walked, which
// must be set before its pool is walked.
constexpr uint8_t kFamily = 27;
// These numbers go into the effect id and come back in the switch of fx27_main, so the two must be
// changed together.
enum Kind : uint8_t { kLanding, kMark, kSplash, kDrops, kMist, kSpray };

constexpr uint32_t kCategory = 0x210400;
constexpr uint32_t kTipPart = 0x12;
constexpr uint32_t kTipJoint = 11;
constexpr uint32_t kSpraySound = 0x33001204;
constexpr uint32_t kDropSounds[3] = {0x30001204, 0x2a001204, 0x32001204};
constexpr uint16_t kMoving = kEffectVisible | kEffectMove | kEffectFirstMove;  // 0x19
constexpr uint8_t kTopMode = 2;
constexpr uint8_t kWet = 3;  // both state bytes of a joint that drips
// Lives in updates. The mark's is the time before it starts to fade, while the other two end the
// whole effect.
constexpr uint8_t kMarkLife = 60, kDropsLife = 120, kSprayLife = 50;

// Parameter slots.
constexpr uint32_t kMode = 0, kCounter = 1, kNormal = 3, kValue = 4;

// The joints of the drops by mode; the part's node count takes the first ones.
constexpr uint8_t kMode0[] = {0, 1, 2, 4, 6};
// The order matters: the first joint of a row is the one that may start the sound, and a part with
// fewer nodes uses just the front of the row.
constexpr uint8_t kMode1[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint8_t kMode2[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
struct JointRow {
  const uint8_t* joints;
  uint8_t count;
};
// Indexed by mode. The counts are written by hand and must match the array lengths, as drops()
// reads that far.
constexpr JointRow kJointRows[3] = {{kMode0, 5}, {kMode1, 8}, {kMode2, 14}};

// The pool entries (type 4, 64 bytes): the sprite particle, its velocity after it.
struct Drop {
  // Must stay the first member, because pool entries are cast straight to Drop and back.
  SpriteParticle s;
  Vec4 velocity;  // w: the floor level it stops at (drops)
};
// The pool hands out 64-byte entries, so a larger Drop would write into its neighbour.
static_assert(sizeof(Drop) == 64);

uint8_t mode_of(const EffectInstance* e) {
  return std::min<uint8_t>(e->parameters[kMode], kTopMode);
}
// Counts its updates; true on the one that reaches `life`.
bool count_to(EffectInstance* e, uint8_t life) {
  // Also stays true on later updates if the caller goes on counting. With a life of 50, the step
  // from 49 to 50 is the first to return true.
  e->parameters[kCounter] = uint8_t(e->parameters[kCounter] + 1);
  return e->parameters[kCounter] >= life;
}
// Keeps a's w and ignores b's, so a velocity whose w holds a floor level can be added without harm
// to the position.
Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

// A model part's hidden flag hides the joint of the same number.
bool hidden(const GameObject* part, uint32_t joint) {
  // Without a part, a model or a parts table, or for a joint past the table, the answer is false
  // and the joint counts as shown.
  const Model* m = part ? part->model.get() : nullptr;
  if (m == nullptr || m->parts == 0 || joint >= m->part_count) return false;
  return (emu::to_ptr<ModelPart>(m->parts)[joint].flags & kPartHidden) != 0;
}

void set_frame(const EffectInstance* e, Drop* d, uint32_t list, uint32_t record) {
  uint32_t at = effect_frame_record(e, list, record);
  // Falls back to the list's first record when the wanted one isn't found. If that fails too, the
  // frame is null and its duration 0.
  if (at == 0) at = effect_frame_record(e, list, 0);
  d->s.frame = emu::cptr<EffectFrameRecord>(at);
  d->s.pad17 = at ? emu::to_ptr<EffectFrameRecord>(at)->duration : 0;
}
Drop* alloc(EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  return pool ? reinterpret_cast<Drop*>(particle_alloc(pool)) : nullptr;
}
// Creates the pool once and marks that in the state, so later calls return at once. On failure
// both callers kill the effect before they touch the buffer.
bool pool_start(EffectInstance* e) {
  if (e->state[fx2::kState] != 0) return true;
  if (!particle_pool_create(e, 4, 100)) return false;
  e->flags |= kEffectVisible;
  e->depth_bias = -40;
  e->state[fx2::kState] = 1;
  return true;
}

// The pool callback receives just the entry, so the effect being walked is handed to drop_step
// through this variable.
EffectInstance* g_walked = nullptr;

// Moves and fades one drop; 0 means it is finished, 1 that it goes on. The family byte is a
// countdown: alpha holds for 15 steps, then falls by 15, from 96 to 81 and on to 6, and from there
// by 1.
int32_t drop_step(ParticleEntry* entry) {
  auto* d = reinterpret_cast<Drop*>(entry);
  if (!fx11::particle_frame_step(g_walked, &d->s, d->s.pad17)) return 0;
  // Stops all movement once the drop is at or below its floor level, sideways too. The last step
  // may carry it a little under: at height 3 with velocity -5 and floor 0 it rests at -2.
  if (d->s.position.y > d->velocity.w) {
    d->s.position.x += d->velocity.x;
    d->s.position.y += d->velocity.y;
    d->s.position.z += d->velocity.z;
  }
  d->velocity.y -= 0.5f;
  int32_t a = int32_t(d->s.colour >> 24);
  if (d->s.head.family_byte != 0) {
    --d->s.head.family_byte;
  } else {
    a -= a >= 16 ? 15 : 1;
  }
  if (a <= 0) return 0;
  d->s.colour = (d->s.colour & 0x00ffffffu) | uint32_t(a) << 24;
  return 1;
}

// A spray particle has no gravity and no floor: it drifts, grows by 8 and loses 2 alpha per step.
// Starting at 31 it reaches 1 after fifteen steps and ends on the sixteenth.
int32_t spray_step(ParticleEntry* entry) {
  auto* d = reinterpret_cast<Drop*>(entry);
  d->s.scale = uint16_t(d->s.scale + 8);
  int32_t a = int32_t(d->s.colour >> 24);
  a -= a >= 2 ? 2 : 1;
  if (a <= 0) return 0;
  d->s.colour = (d->s.colour & 0x00ffffffu) | uint32_t(a) << 24;
  d->s.position = plus(d->s.position, d->velocity);
  return 1;
}

void landing(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e)) || fx2::leaving(fx2::second_owner_of(e))) return fx2::kill(e);
  // The mark gets no flags here because mark() assigns its own on its first update. If one of the
  // two can't be made, the other is still tried.
  for (auto [bank, kind, flags] : {std::tuple<uint8_t, uint8_t, uint16_t>{7, kMark, 0},
                                   std::tuple<uint8_t, uint8_t, uint16_t>{2, kSplash, kMoving}}) {
    EffectInstance* c = effect_create(fx2::effect_id(bank, kFamily, kind), e->category);
    if (c == nullptr) continue;
    c->flags |= flags;
    c->owner = e->owner;
    c->owner2 = e->owner2;
    c->parameters[kMode] = e->parameters[kMode];
    c->position = e->position;
  }
  fx2::kill(e);
}

void mark(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    // The part is needed just for this set-up, to get the surface normal. Afterwards the corners
    // are fixed, and the mark stays even if the part goes away.
    if (fx2::leaving(fx2::second_owner_of(e)) || !fx2::corner_buffer(e)) return fx2::kill(e);
    fx2::sprite_setup(e, 6, 0x307f7f7f, 0);
    fx2::set_alpha(e, fx2::alpha(e) + Rand::range(0, 15));
    e->flags = kEffectVisible | kEffectCornerQuad;
    e->scale = uint16_t(96 + Rand::range(0, 15));
    e->rotation = uint16_t(Rand::range(0, 4095));
    effect_frame_list(e, 4);
    Mat4 turn, onto, m;
    calc_rot_matrix_y(turn, Rand::range(0, 4095));
    calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0},
                           fx2::segment_normal(fx2::second_owner_of(e), e->parameters[kNormal]));
    // Joins a random spin about the up axis with the rotation from up to the segment's normal, so
    // the quad lies flat on the surface in a random direction.
    Vu0MultiplyMatrix(m, onto, turn);
    const float size = float(e->scale);
    constexpr float kSides[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    auto* corners = emu::to_ptr<Vec4>(e->buffer);
    for (int k = 0; k < 4; ++k) {
      // Each corner coordinate gets its own random shift, which makes the quad irregular. With
      // size 100 and a draw of 0.4, side 1 gives 80 and side -1 gives -120.
      const float x = (kSides[k][0] - Rand::r() / 2) * size;
      const float z = (kSides[k][1] - Rand::r() / 2) * size;
      corners[k] = plus(e->position, fx2::turned(m, Vec4{x, 0, z, 0}));
    }
    e->state[fx2::kState] = 1;
  }
  if (e->state[fx2::kState] == 1) {
    // The first update counts as well, so the fade starts on update 61.
    if (count_to(e, kMarkLife)) e->state[fx2::kState] = 2;
    return;
  }
  const int32_t a = fx2::alpha(e);
  // Falls by 3 while above 2, then by 1. The start lies between 48 and 63, so the fade takes 16 to
  // 21 updates.
  const int32_t n = a - (a > 2 ? 3 : 1);
  fx2::set_alpha(e, std::max(n, 0));
  if (n <= 0) fx2::kill(e);
}

void splash(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x2f303030, -20);
    const uint32_t b = Rand::terms(2);
    // Both masks work on the same draw, so the terms are linked: low bits 0x3ff give 511 + 1023 =
    // 1534, and 0x200 gives 0 + 512.
    e->scale = uint16_t((b & 0x1ff) + (b & 0x3ff));
    e->rotation = uint16_t(Rand::range(0, 4095));
    effect_frame_list(e, 5 + uint32_t(Rand::range(0, 1)));
    const float x = Rand::centred() * 50.0f, y = Rand::r() * 50.0f + 20.0f,
                z = Rand::centred() * 50.0f;
    e->position = plus(e->position, Vec4{x, y, z, 0});
    // Splash never adds the velocity itself; the movement flags it got from landing() are there
    // for that. The pull of -0.2 works against the random upward start.
    e->velocity = Vec4{0, Rand::r() * 12.5f, 0, 0};
    e->acceleration = Vec4{0, -0.2f, 0, 0};
    e->state[fx2::kState] = 1;
  }
  // Starts at alpha 0x2f and loses 1 per update, so it ends on the forty-seventh.
  const int32_t n = fx2::alpha(e) - 1;
  fx2::set_alpha(e, std::max(n, 0));
  if (n <= 0) fx2::kill(e);
}

// Makes one mist and up to four drops for a wet joint. drops() calls it on each update while the
// joint stays wet, so a full pool simply ends the loop and the mist remains.
void drip(EffectInstance* e, GameObject* part, uint32_t c, uint8_t mode) {
  const Vec4 at = fx2::joint_position(part, c);
  if (EffectInstance* m = effect_create(fx2::effect_id(2, kFamily, kMist), e->category)) {
    m->flags |= kMoving;
    m->owner = e->owner;
    m->owner2 = part;
    m->parameters[kMode] = mode;
    m->position = at;
  }
  const SegmentJoint node = fx2::segment_joint(part, c);
  const Mat4* jm = fx2::joint_matrix(part, c);
  const float f = node.height - 1.55f;
  for (int j = 1; j <= 4; ++j) {
    Drop* d = alloc(e);
    if (d == nullptr) break;
    d->s.turned = 1;
    // The random part adds at most 31 to the top byte, which gives alpha 96 to 127.
    d->s.colour = 0x607f7f7f + (uint32_t(Rand::range(0, 31)) << 24);
    d->s.blend = 0;
    d->s.palette = 0;
    d->s.head.family_byte = 15;
    d->s.scale = uint16_t(128 + (Rand::next() & 0xff));
    d->s.rotation = uint16_t(Rand::range(0, 4095));
    set_frame(e, d, 5, 2 * (Rand::terms(2) & 3));
    // Spaces the four drops along the joint's y. At height 2.0 f is 0.45 and the step is 1.8 * 30
    // = 54, giving 54, 108, 162 and 216; below 1.55 the step is a plain 30.
    const float h = f >= 0 ? (f + 1.35f) * 30.0f * float(j) : 30.0f * float(j);
    const float ox = Rand::r() * 50.0f, oz = Rand::r() * 50.0f;
    const Vec4 offset = jm ? fx2::turned(*jm, Vec4{ox, h, oz, 0}) : Vec4{ox, h, oz, 0};
    d->s.position = plus(at, offset);
    const float vx = Rand::centred() * 4.0f, vy = Rand::r() * 5.0f, vz = Rand::centred() * 4.0f;
    // The floor level travels in w, where drop_step compares the drop's height with it.
    d->velocity = Vec4{vx, vy, vz, node.floor};
  }
}

void drops(EffectInstance* e) {
  // The owner is optional here, as fx27_spawn_weapon_a sets just the part; without this test for
  // null, a drop effect would depend on how leaving() takes a missing owner.
  if (fx2::owner_of(e) && fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (!pool_start(e)) return fx2::kill(e);
  GameObject* part = fx2::second_owner_of(e);
  if (fx2::leaving(part)) return fx2::kill(e);
  const uint8_t mode = mode_of(e);
  const JointRow& row = kJointRows[mode];
  // A node count past the mode's row stops at the row's end.
  const uint8_t nodes = std::min(fx2::segment_nodes(part), row.count);
  for (uint8_t i = 0; i < nodes; ++i) {
    const uint8_t c = row.joints[i];
    // Skips the sound below as well, so a hidden first joint keeps the effect silent for this
    // update.
    if (hidden(part, c)) continue;
    const SegmentJoint node = fx2::segment_joint(part, c);
    if (node.state_a == kWet && node.state_b == kWet) drip(e, part, c, mode);
    // Just the row's first joint can start the sound, so there is at most one per update however
    // many joints drip.
    if (i == 0 && fx2::segment_sound(part) == 0) {
      fx2::sound_at(kDropSounds[mode], fx2::joint_position(part, c), e);
    }
  }
  // Must come before the walk, since drop_step reads it. Drops added above take their first step
  // in this same update.
  g_walked = e;
  particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), drop_step);
  if (count_to(e, kDropsLife)) fx2::kill(e);
}

void mist(EffectInstance* e) {
  if (fx2::owner_of(e) && fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x37303030, -20);
    const uint32_t b = Rand::terms(2);
    // Half the sum of two masks on one draw, at most (1023 + 511) / 2 = 767.
    e->scale = uint16_t(((b & 0x3ff) + (b & 0x1ff)) / 2);
    e->rotation = uint16_t(Rand::range(0, 4095));
    effect_frame_list(e, 5 + uint32_t(Rand::range(0, 1)));
    const float x = Rand::centred() * 10.0f, y = Rand::r() * 30.0f, z = Rand::centred() * 10.0f;
    e->position = plus(e->position, Vec4{x, y, z, 0});
    const float vx = Rand::centred() * 1.5f, vy = Rand::r() * 0.4f, vz = Rand::centred() * 1.5f;
    e->velocity = Vec4{vx, vy, vz, 0};
    e->state[fx2::kState] = 1;
  }
  // Spreads as it thins out: alpha starts at 0x37 and falls by 1, so the mist ends on its
  // fifty-fifth update, 550 larger than it began.
  e->scale = uint16_t(e->scale + 10);
  const int32_t n = fx2::alpha(e) - 1;
  fx2::set_alpha(e, std::max(n, 0));
  if (n <= 0) fx2::kill(e);
}

// Adds up to three particles at the tip joint on each of its 50 updates. It follows the part and
// ends when the part is leaving; the owner isn't asked.
void spray(EffectInstance* e) {
  GameObject* part = fx2::second_owner_of(e);
  if (fx2::leaving(part)) return fx2::kill(e);
  if (!pool_start(e)) return fx2::kill(e);
  const Vec4 tip = fx2::joint_position(part, kTipJoint);
  const Mat4* jm = fx2::joint_matrix(part, kTipJoint);
  for (int i = 0; i < 3; ++i) {
    Drop* d = alloc(e);
    if (d == nullptr) break;
    d->s.colour = 0x1f4f4f4f + (uint32_t(Rand::range(0, 31)) << 24);
    d->s.turned = 1;
    d->s.blend = 0;
    d->s.palette = 0;
    d->s.head.family_byte = 15;
    d->s.scale = uint16_t(127 + Rand::range(0, 127));
    d->s.rotation = uint16_t(Rand::range(0, 4095));
    set_frame(e, d, 5 + uint32_t(Rand::range(0, 1)), 0);
    const float ox = Rand::r() * 50.0f, oz = Rand::r() * 50.0f;
    // Turns the offset with the joint, or uses it as it is when the joint has no matrix.
    const Vec4 offset = jm ? fx2::turned(*jm, Vec4{ox, 0, oz, 0}) : Vec4{ox, 0, oz, 0};
    d->s.position = plus(tip, offset);
    const float vx = Rand::centred() * 2.0f, vy = Rand::r() * 0.5f + 1.0f,
                vz = Rand::centred() * 2.0f;
    d->velocity = Vec4{vx, vy, vz, 0};
  }
  particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), spray_step);
  if (count_to(e, kSprayLife)) fx2::kill(e);
}

}  // namespace

void fx27_main(EffectInstance* e) {
  switch (fx2::kind_of(e)) {
    case kLanding:
      return landing(e);
    case kMark:
      return mark(e);
    case kSplash:
      return splash(e);
    case kDrops:
      return drops(e);
    case kMist:
      return mist(e);
    case kSpray:
      return spray(e);
    default:
      return;
  }
}

void fx27_spawn_weapon_a(GameObject* part, uint8_t mode) {
  // Both are tested before an effect is taken, so a part without a model costs nothing.
  if (part == nullptr || part->model.get() == nullptr) return;
  EffectInstance* e = effect_create(fx2::effect_id(7, kFamily, kDrops), kCategory);
  if (e == nullptr) return;
  e->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  e->blend = 0;
  e->owner2 = part;
  e->parameters[kCounter] = 0;
  // Stored as given; mode_of() limits it to 2 when it is read.
  e->parameters[kMode] = mode;
}

int32_t fx27_spawn_weapon_b(uint8_t mode, const Vec4& point, GameObject* part, uint32_t value) {
  EffectInstance* e = effect_create(fx2::effect_id(0, kFamily, kLanding), kCategory);
  if (e == nullptr) return 1;
  e->flags |= kEffectVisible;
  // The part isn't tested here. landing() checks it on its first update and ends without mark or
  // splash if it is leaving.
  e->owner2 = part;
  e->owner = obj_player();
  e->parameters[kMode] = mode;
  fx2::set_param_u32(e, kValue, value);
  e->position = point;
  return 0;
}

void fx27_spawn_player(int32_t mode) {
  GameObject* player = obj_player();
  GameObject* part = fx2::part_find(player, kTipPart, 0);
  if (part == nullptr) return;
  Vec4 at = fx2::joint_position(part, kTipJoint);
  if (EffectInstance* e = effect_create(fx2::effect_id(2, kFamily, kSpray), kCategory)) {
    e->flags |= kEffectVisible;
    e->owner2 = part;
    e->owner = player;
    e->parameters[kMode] = uint8_t(mode);
    e->position = at;
  }
  // Played even when the spray could not be created; just a missing part keeps it silent.
  fx2::sound_at(kSpraySound, at, part);
}
