// Family 17's main, its spawners and its kinds: the sweep glow with its embers, the puffs, the
// floor spray, the surface burst and the ground patch.
#include "game/effect2/fx17.h"

#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/object/game_object.h"

namespace {

using fx2::Rand;

// Runs one update of an effect by looking its kind up in a table of step routines, which keep
// their progress in the instance's state bytes, parameters and countdown. The spawners create the
// glows, the spray, the patch or the burst and store what the routine will need; puffs come from
// the spray and the burst, embers from the glow. The spawned kinds use the velocity slot as data:
// a point in the part's frame for a glow, a direction for the others. A creation that fails is
// skipped, and the remaining ones still go ahead.
constexpr uint8_t kFamily = 17;
enum Kind : uint8_t { kGlow = 0, kPuff = 1, kSpray = 2, kBurst = 3, kPatch = 4, kKinds = 5 };

constexpr uint32_t kGlowId = 0x00110003, kEmberId = 0x01110003;
constexpr uint8_t kPlayerBank = 7, kCompanionBank = 8;
constexpr uint32_t kPlayerCategory = 0x210200, kCompanionCategory = 0x20200;
constexpr uint8_t kPlayerClass = 0;
constexpr uint32_t kGlowSound = 0x22000e04, kBurstSound = 0x23000e04;
constexpr uint32_t kSpriteColour = 0x307f7f7f;
constexpr uint8_t kGlows = 16;
constexpr int16_t kGlowCountdown = 50;
constexpr uint8_t kPart14 = 14;
// Half of these make one full ring, because spark() sets neighbours 256 units apart and 16 x 256
// is a whole turn of 4096. Changing the count alone would leave a ring unclosed.
constexpr uint32_t kSparks = 32;
// The frame switch of a puff: the list number less 2, the record, the frames until it.
constexpr uint32_t kSwitchList = 24, kSwitchRecord = 25, kSwitchCountdown = 26;
// The ground patch's base alpha is its spawner's: 0.
constexpr uint8_t kPatchShown = 64;

// The glow uses this set without the move flags, since it places itself from the joint on each
// update and its velocity slot is not a speed.
constexpr uint16_t kSpriteFlags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
constexpr uint16_t kDrifting = kSpriteFlags | kEffectMove | kEffectFirstMove;
constexpr uint16_t kWindborne = kDrifting | kEffectBaseMotion;

void sprite_look(EffectInstance* c, uint16_t flags) {
  c->flags = flags;
  c->colour = kSpriteColour;
  c->depth_bias = -20;
  c->draw_kind = 0;
}

// The list must be at least 2: it is stored less 2 in one byte and puff() adds the 2 back. A
// countdown of 0 means that no switch is pending.
void set_switch(EffectInstance* c, uint32_t list, uint32_t record, int32_t frames) {
  c->parameters[kSwitchList] = uint8_t(list - 2);
  c->parameters[kSwitchRecord] = uint8_t(record);
  fx2::set_param_s16(c, kSwitchCountdown, int16_t(frames));
}

Vec4 plus(const Vec4& p, const Vec4& d) { return Vec4{p.x + d.x, p.y + d.y, p.z + d.z, p.w}; }

// Scatters the ember round a random point between the glow's present and previous positions, so a
// fast swing leaves embers spread along its path and not in clumps.
void ember(EffectInstance* glow) {
  EffectInstance* c = fx2::child(glow, kEmberId);
  if (c == nullptr) return;
  sprite_look(c, kWindborne);
  effect_frame_list(c, 5, uint32_t(Rand::range(0, 7)));
  c->scale = uint16_t(0x140 + Rand::range(0, 31));
  c->rotation = uint16_t(Rand::range(0, 1));
  c->palette = 1;
  c->parameters[fx2::kAlphaStep] = uint8_t(-2);
  fx2::set_param_s16(c, fx2::kSizeStep, int16_t(0x10 + Rand::range(0, 7)));
  const float t = Rand::r();
  const Vec4& a = glow->position;
  const Vec4& b = glow->prev_position;
  const float x = Rand::centred() * 4.0f, y = Rand::centred() * 4.0f, z = Rand::centred() * 4.0f;
  c->position = Vec4{(1 - t) * a.x + t * b.x + x, (1 - t) * a.y + t * b.y + y,
                     (1 - t) * a.z + t * b.z + z, 1.0f};
  const float vx = Rand::centred() * 2.0f, vy = (Rand::r() + 2.0f) * 2.0f,
              vz = Rand::centred() * 2.0f;
  c->velocity = Vec4{vx, vy, vz, 0};
  // A fiftieth of the velocity, pointing against it, so the ember slows down along its own line of
  // flight.
  c->acceleration = fx2::scaled(c->velocity, -0.02f);
}

void glow(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  // Saved before the joint is read again: ember() needs both ends of this update's movement.
  e->prev_position = e->position;
  e->position = fx2::joint_point(o, e->parameters[fx2::kJoint], e->velocity);
  uint8_t& state = e->state[fx2::kState];
  if (state == 0) {
    // All glows start at 50. Glow 5 returns while the count is above 45 and lights on its fifth
    // update; glows 0 and 1 both light on the first.
    fx2::set_countdown(e, fx2::countdown(e) - 1);
    // Glow i waits until its update i: one after another along the blade.
    if (fx2::countdown(e) > kGlowCountdown - e->parameters[fx2::kLevel]) return;
    e->flags = kSpriteFlags;
    effect_frame_list(e, 3, uint32_t(Rand::range(0, 3)));
    e->colour = kSpriteColour;
    e->scale = uint16_t(0x160 + Rand::range(0, 31));
    e->rotation = e->parameters[fx2::kLevel] & 1;
    e->depth_bias = -20;
    e->palette = 1;
    e->draw_kind = 0;
    e->prev_position = e->position;
    fx2::sound(e, fx2::param_u32(e, fx2::kSound));
    state = 1;
    // A random first wait keeps neighbouring glows from shedding their embers in step.
    e->state[fx2::kStep] = uint8_t(Rand::range(0, 7));
    return;
  }
  if (state == 1) {
    // The count goes on from where the wait left it, so glow 15 lights with 35 left and glow 1
    // with 49, yet both reach 0 on their fiftieth update.
    fx2::set_countdown(e, fx2::countdown(e) - 1);
    const int16_t left = fx2::countdown(e);
    // There is no return here: the update that changes the state can still shed one last ember.
    if (left <= 0) {
      effect_frame_list(e, 7, uint32_t(Rand::range(0, 7)));
      state = 2;
    }
    uint8_t& wait = e->state[fx2::kStep];
    // A wait of 3 sheds on the third update, and a wait of 0 sheds at once. The gap drawn
    // afterwards shrinks from 3-6 updates to 1-2 as the count runs out.
    if (wait != 0 && --wait != 0) return;
    ember(e);
    wait = uint8_t(left < 10   ? 1 + Rand::range(0, 1)
                   : left < 30 ? 2 + Rand::range(0, 1)
                               : 3 + Rand::range(0, 3));
    return;
  }
  // Tested before the subtraction, so neither the alpha nor the unsigned scale can pass below
  // zero; whichever runs out first ends the glow.
  if (fx2::alpha(e) <= 4 || e->scale <= 8) return fx2::kill(e);
  fx2::set_alpha(e, fx2::alpha(e) - 4);
  e->scale = uint16_t(e->scale - 8);
}

// The first update only arms the puff. A switch countdown of 6 therefore changes the frame list on
// the seventh update, once updates two to seven have counted it down.
void puff(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    return;
  }
  fx2::fade_step(e);
  // Stops here when the fade has just ended the puff, so a dying instance does not change its
  // frame list.
  if (e->flags & kEffectKillAfter) return;
  const int16_t left = fx2::param_s16(e, kSwitchCountdown);
  if (left == 0) return;
  fx2::set_param_s16(e, kSwitchCountdown, int16_t(left - 1));
  if (left - 1 == 0)
    effect_frame_list(e, e->parameters[kSwitchList] + 2u, e->parameters[kSwitchRecord]);
}

void fan_puff(EffectInstance* spray, int32_t angle) {
  EffectInstance* c = fx2::child(spray, fx2::child_id(spray, kPuff));
  if (c == nullptr) return;
  sprite_look(c, kWindborne);
  // Drawn into a local first because C++ leaves the order of evaluating call arguments open;
  // drawing both inside the call could change the random sequence.
  const auto record = uint32_t(Rand::range(0, 3));
  effect_frame_list(c, 4 + uint32_t(Rand::range(0, 3)), record);
  c->scale = uint16_t(0x200 + Rand::range(0, 63));
  c->rotation = uint16_t(Rand::range(0, 1));
  const float speed = 8.0f + 4.0f * Rand::r();
  const float rise = 8.0f + 4.0f * Rand::r();
  c->velocity = Vec4{speed * calc_sin(angle), rise, speed * calc_cos(angle), 0};
  // The spray's velocity holds the floor normal, so this lifts the starting point off the floor by
  // that vector.
  c->position = plus(spray->position, spray->velocity);
  c->position.w = spray->position.w;
  c->acceleration = fx2::scaled(c->velocity, -0.002f);
}

// The count sets the strength of the rise: 8 gives a factor of 1.2 and 2 gives 0.3, so later puffs
// climb more slowly.
void rising_puff(EffectInstance* spray, int16_t count) {
  EffectInstance* c = fx2::child(spray, fx2::child_id(spray, kPuff));
  if (c == nullptr) return;
  sprite_look(c, kDrifting);
  const auto b = uint32_t(Rand::range(0, 1));
  effect_frame_list(c, 2 + b, uint32_t(Rand::range(0, 7)));
  c->scale = uint16_t(0x300 + Rand::range(0, 127));
  c->rotation = uint16_t(Rand::range(0, 1));
  const int32_t frames = 6 + Rand::range(0, 1);
  const auto record = uint32_t(Rand::range(0, 3));
  // The first list is 2 or 3 and the next is 2 or 4 higher, so b = 1 goes from list 3 to 5 or 7.
  // The parity stays the same through the switch.
  set_switch(c, 4 + b + 2 * uint32_t(Rand::range(0, 1)), record, frames);
  const float x = Rand::centred() * 4.0f, y = 3.0f * Rand::r(), z = Rand::centred() * 4.0f;
  c->position = plus(spray->position, Vec4{x, y, z, 0});
  const float vy = (10.0f + 5.0f * Rand::r()) * 0.15f * float(count);
  c->velocity = Vec4{5.0f * calc_sin(spray->angle_y), vy, 5.0f * calc_cos(spray->angle_y), 0};
  c->acceleration = Vec4{0, -0.03f * vy, 0, 0};
}

void spray(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    e->flags = 0;
    // Setup goes on to the last line with the count at 8, so rising puffs leave at 8, 6, 4 and 2;
    // the kill at 0 returns before a fifth.
    fx2::set_countdown(e, 8);
    fx2::sound(e, fx2::param_u32(e, fx2::kSound));
    // With 4096 units to a turn, the four puffs leave at -90, -45, 0 and +45 degrees from the yaw,
    // each shifted by up to 63 units.
    for (int32_t i = 0; i < 4; ++i) fan_puff(e, e->angle_y - 1024 + 512 * i + Rand::range(0, 63));
    e->state[fx2::kState] = 1;
  } else {
    fx2::set_countdown(e, fx2::countdown(e) - 1);
    if (fx2::countdown(e) == 0) return fx2::kill(e);
  }
  if ((fx2::countdown(e) & 1) == 0) rising_puff(e, fx2::countdown(e));
}

// Builds a direction about the Y axis first, then turns it with `up` onto the surface's direction,
// so the same spread serves floors and walls.
void spark(EffectInstance* burst, uint32_t i, bool narrow, const Mat4& up) {
  EffectInstance* c = fx2::child(burst, fx2::child_id(burst, kPuff));
  if (c == nullptr) return;
  sprite_look(c, kWindborne);
  effect_frame_list(c, 3, uint32_t(Rand::range(0, 7)));
  c->scale = uint16_t(0x280 + Rand::range(0, 127));
  c->rotation = uint16_t(Rand::range(0, 1));
  const int32_t frames = 4 + Rand::range(0, 1);
  const auto record = uint32_t(Rand::range(0, 3));
  set_switch(c, Rand::range(0, 1) ? 7 : 5, record, frames);
  const bool low = i < kSparks / 2;
  int32_t x;
  if (narrow) {
    // Low sparks tilt by -129 to -384 and the others by -384 to -639, so the two rings meet
    // without a gap. The wide form runs from -130 to -894.
    x = low ? Rand::range(0, 255) - 384 : -384 - Rand::range(0, 255);
  } else {
    const uint32_t b = Rand::terms(2);
    const int32_t spread = Rand::in_range(b, 0, 127) + Rand::in_range(b, 0, 255);
    x = low ? spread - 512 : -512 - spread;
  }
  // Sparks i and i + 16 share a sector, one in each ring. The angle passes 4095 from i = 16 on,
  // hence the mask before it is narrowed.
  const int32_t y = Rand::range(0, 127) + 256 * int32_t(i);
  Mat4 turn;
  calc_rot_matrix_zxy(turn, AngleVec{int16_t(x & kAngleMask), int16_t(y & kAngleMask), 0});
  const Vec4 along = fx2::turned(turn, Vec4{0, 0, 10.0f + 5.0f * Rand::r(), 0});
  c->velocity = fx2::turned(up, along);
  c->acceleration = fx2::scaled(c->velocity, -0.01f);
}

// Does its whole work in one update: it throws the sparks and kills itself, so the sparks must not
// depend on it later.
void burst(EffectInstance* e) {
  fx2::sound(e, fx2::param_u32(e, fx2::kSound));
  e->state[fx2::kState] = 1;
  Mat4 up;
  // Gives the rotation that carries +Y onto the stored direction; it is built once and shared by
  // the sparks.
  calc_matrix_vec_to_vec(up, Vec4{0, 1, 0, 0}, e->velocity);
  const bool narrow = e->parameters[fx2::kMode] != 0;
  for (uint32_t i = 0; i < kSparks; ++i) spark(e, i, narrow, up);
  fx2::kill(e);
}

void patch(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    // The quad needs its own corner storage; without it the patch ends before anything is set up.
    if (!fx2::corner_buffer(e)) return fx2::kill(e);
    e->flags = kEffectVisible | kEffectCornerQuad;
    effect_frame_list(e, 9);
    e->colour = 0x007f7f7f;
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->depth_bias = -30;
    e->draw_kind = 2;
    const float s = 130.0f + 10.0f * Rand::r();
    fx2::corner_square(e, s * calc_sin(e->rotation), s * calc_cos(e->rotation), e->velocity);
    e->state[fx2::kState] = 1;
  }
  // With a base of 0 both ramps below give alpha 0, so the patch shows through its hold of six
  // updates and then stays invisible until the count reaches 12.
  const uint8_t base = e->parameters[fx2::kBaseAlpha];
  const int16_t count = fx2::countdown(e);
  switch (e->state[fx2::kState]) {
    case 1:
      fx2::set_countdown(e, count + 1);
      if (count + 1 < 2) {
        fx2::set_alpha(e, base * (count + 1) / 2);
      } else {
        fx2::set_alpha(e, kPatchShown);
        fx2::set_countdown(e, 6);
        e->state[fx2::kState] = 2;
      }
      return;
    case 2:
      fx2::set_countdown(e, count - 1);
      if (count - 1 == 0) e->state[fx2::kState] = 3;
      return;
    default:
      fx2::set_countdown(e, count + 1);
      if (count + 1 >= 12) return fx2::kill(e);
      fx2::set_alpha(e, base - base * (count + 1) / 6);
  }
}

constexpr EffectRoutine kSteps[kKinds] = {glow, puff, spray, burst, patch};

// The projectile's bank and category by the class of the character that threw it.
EffectInstance* weapon_effect(GameObject* part, uint8_t kind) {
  // The cast is unchecked: callers must pass an object that really is a PartObject.
  const auto* p = static_cast<const PartObject*>(part);
  const bool player = p->owner_class == kPlayerClass;
  EffectInstance* e =
      effect_create(fx2::effect_id(player ? kPlayerBank : kCompanionBank, kFamily, kind),
                    player ? kPlayerCategory : kCompanionCategory);
  if (e) e->owner = part;
  return e;
}

}  // namespace

void fx17_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  // The table is indexed by the Kind values, so its order must follow the enum; a kind outside it
  // does nothing.
  if (kind < kKinds) kSteps[kind](e);
}

void fx17_spawn_on_part14(GameObject* object) {
  GameObject* part = fx2::part_find(object, kPart14, 0);
  if (part == nullptr) return;
  const uint32_t category = object->class_id == kPlayerClass ? kPlayerCategory : kCompanionCategory;
  Vec4 a, b;
  fx2::part_vectors(part, &a, &b);
  // Glow 15 sits at t = 15/16, which would fall short of b. With a at the origin the stretch puts
  // it at 1.03 b, just past the end.
  b = fx2::scaled(b, 1.1f);
  for (uint8_t i = 0; i < kGlows; ++i) {
    EffectInstance* e = effect_create(kGlowId, category);
    if (e == nullptr) continue;
    const float t = float(i) / float(kGlows);
    e->owner = part;
    e->velocity =
        Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
    e->parameters[fx2::kLevel] = i;
    e->parameters[fx2::kJoint] = 0;
    fx2::set_countdown(e, kGlowCountdown);
    // One sound for the sweep: glow 0 carries it and the other fifteen store 0.
    fx2::set_param_u32(e, fx2::kSound, i == 0 ? kGlowSound : 0);
  }
}

void fx17_spawn_weapon_pair(GameObject* part) {
  if (part == nullptr) return;
  // Read once for both effects: the spray offsets its fan by it, and the patch lays its square
  // across it.
  const Vec4 normal = fx2::part_floor_normal(part);
  if (EffectInstance* e = weapon_effect(part, kSpray)) {
    e->angle_y = fx2::yaw_of(part);
    e->position = part->position;
    e->position.y += 30.0f;
    e->velocity = normal;
  }
  if (EffectInstance* e = weapon_effect(part, kPatch)) {
    e->angle_y = fx2::yaw_of(part);
    e->position = part->position;
    e->position.y += 10.0f;
    e->velocity = normal;
  }
}

void fx17_spawn_weapon(GameObject* part, const Vec4& point, const Vec4* normal) {
  if (part == nullptr) return;
  EffectInstance* e = weapon_effect(part, kBurst);
  if (e == nullptr) return;
  fx2::set_countdown(e, 0);
  e->position = point;
  if (normal != nullptr) {
    e->parameters[fx2::kMode] = 0;
    fx2::set_param_u32(e, fx2::kSound, kBurstSound);
    e->velocity = *normal;
    e->position.y += 30.0f;
  } else {
    e->parameters[fx2::kMode] = 1;
    // With no surface to follow, straight up makes the burst's turning matrix leave the sparks'
    // directions as they are.
    e->velocity = Vec4{0, 1, 0, 1};
  }
}
