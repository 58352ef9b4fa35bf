// The debris burst of em01's bursting leap: one instance that throws 16-31 pieces out along the
// leap's direction, and the pieces, which fly, land on the floor under them, fade and end.
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/collision_probe.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Runs the burst and its pieces through one update routine, told apart by the top byte of the
// effect id: 0 for the burst, 1 for a piece. The spawn leaves the leap's unit direction in the
// burst's velocity, and the burst's update turns random offsets and speeds onto that direction,
// creates the pieces and marks itself to end. A piece then goes by state[0]: 0 sets it up, 1 flies
// it, and 2 fades it where it landed. Its gravity is written by the burst, since the piece's own
// set-up leaves that field alone.
constexpr EffectId kBurstId = 0x00ff0124, kPieceId = 0x01ff0124;
constexpr uint32_t kCategory = 0x40000;
constexpr uint16_t kOwnerGoing = 0x18;
constexpr uint16_t kPieceFlags = 7, kPieceMoving = 6;
constexpr uint32_t kPieceColour = 0x7f7f7f7f;
constexpr uint16_t kEndCountdown = 256;
constexpr uint8_t kFadeStep = 8, kFadeEnd = 9;

// A piece's own fields in the instance's parameter bytes.
struct PieceFields {
  // Units taken off the height at each flying update, a steady fall and no acceleration.
  float gravity;
  float floor;  // the area's default floor: below it the piece is lost
  // Updates left before the clip-plane test starts.
  uint16_t countdown;
  uint8_t flight;  // frames of flight it was given
  uint8_t alpha;
  int16_t spin;
};
// PieceFields is laid over the instance's parameter bytes, so a new field must still fit in them.
static_assert(sizeof(PieceFields) <= sizeof(EffectInstance::parameters));

PieceFields& fields(EffectInstance* e) { return *reinterpret_cast<PieceFields*>(e->parameters); }

uint32_t next_word() { return frand_step(g_System.fast_random[0]); }
float next_t() { return frand_value(next_word()); }

// The pieces share one body, set up afresh before each probe. A changed generation means the
// cached pointer belongs to earlier console memory, so a new body is taken.
CollisionBody* probe_body() {
  static CollisionBody* body = nullptr;
  static uint32_t generation = 0;
  if (body == nullptr || generation != emu::console_static_generation()) {
    body = emu::console_static<CollisionBody>(1);
    generation = emu::console_static_generation();
  }
  return body;
}

// The rotation that takes (0, 1, 0) to the unit direction d.
Vec4 rotate_up_to(const Vec4& d, const Vec4& v) {
  // Rodrigues about up x d.
  const float c = d.y;
  Vec4 axis{d.z, 0.0f, -d.x, 0.0f};
  // With d of unit length, s is the sine and c the cosine of the angle between up and d. For d =
  // (1, 0, 0) the axis is (0, 0, -1), and v = (0, 1, 0) comes out as (1, 0, 0).
  const float s = std::sqrt(axis.x * axis.x + axis.z * axis.z);
  // A vertical d leaves no axis to divide by. Up needs no turn; down is taken as a half turn about
  // x.
  if (s < 1e-6f) return c >= 0.0f ? v : Vec4{v.x, -v.y, -v.z, v.w};
  axis.x /= s, axis.z /= s;
  const float dot = axis.x * v.x + axis.z * v.z;
  const Vec4 cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                   axis.x * v.y - axis.y * v.x, 0.0f};
  return Vec4{v.x * c + cross.x * s + axis.x * dot * (1 - c),
              v.y * c + cross.y * s + axis.y * dot * (1 - c),
              v.z * c + cross.z * s + axis.z * dot * (1 - c), v.w};
}

void burst(EffectInstance* b) {
  // Set before the owner is tested, so a burst that throws nothing ends as well.
  b->flags |= kEffectKillAfter;
  GameObject* owner = b->owner.get();
  if (owner == nullptr || (owner->flags & kOwnerGoing)) return;
  const Vec4 from = kind_joint_at(owner, 0);
  const uint32_t n = 16 + ((next_word() >> 8) & 15);
  for (uint32_t i = 0; i < n; ++i) {
    EffectInstance* p = effect_create(kPieceId, b->category);
    // A failed creation costs that one piece; the loop still tries the rest.
    if (p == nullptr) continue;
    p->update = b->update;
    p->owner = owner;
    // The low bits of i pick a quarter turn and the random part a place within it, so four pieces
    // in a row cover all four quarters. For i = 6 and a random 300 the angle is 2 * 1024 + 300 =
    // 2348.
    const int32_t angle = int32_t((next_word() >> 8) & 0x3ff) + int32_t(i & 3) * 1024;
    const float sn = calc_sin(angle), cs = calc_cos(angle);
    const float r1 = next_t() * 5.0f + 5.0f;
    const Vec4 offset = rotate_up_to(b->velocity, Vec4{r1 * sn, next_t() * 10.0f, r1 * cs, 0.0f});
    p->position = Vec4{from.x + offset.x, from.y + offset.y, from.z + offset.z, 1.0f};
    const float r2 = next_t() * 3.0f + 3.0f;
    // The same sine and cosine serve offset and velocity, so a piece moves away from the axis on
    // the side where it starts.
    p->velocity =
        rotate_up_to(b->velocity, Vec4{r2 * sn, next_t() * 7.5f + 7.5f, r2 * cs, 0.0f});
    fields(p).gravity = next_t() + 2.5f;
  }
}

void piece_start(EffectInstance* p) {
  PieceFields& f = fields(p);
  p->flags = kPieceFlags;
  const uint32_t cells = effect_frame_list_length(p, 0);
  // The test for zero cells keeps the modulo from dividing by zero.
  effect_frame_list(p, 0, cells != 0 ? next_word() % cells : 0);
  p->colour = kPieceColour;
  // Starts at 128 to 159, which leaves the fade several steps above its end value.
  f.alpha = uint8_t(128 + (next_word() & 31));
  p->rotation = uint16_t(next_word() & 0xfff);
  f.flight = uint8_t(32 + (next_word() & 31));
  p->frames_left = f.flight;
  const int16_t spin = int16_t(4 + (next_word() & 15));
  f.spin = (next_word() & 1) ? spin : int16_t(-spin);
  f.floor = g_AreaState.collision_default;
  f.countdown = kEndCountdown;
  p->state[0] = 1;
}

void piece_fly(EffectInstance* p) {
  PieceFields& f = fields(p);
  if (p->frames_left != 0) {
    // The share of the velocity shrinks with the frames left: for a flight of 32 it is 1 at 32 and
    // 0.5 at 16. The fall below goes on after it has run out.
    const float k = float(p->frames_left) / float(f.flight != 0 ? f.flight : 1);
    p->position.x += p->velocity.x * k;
    p->position.y += p->velocity.y * k;
    p->position.z += p->velocity.z * k;
    --p->frames_left;
  }
  p->position.y -= f.gravity;
  if (CollisionBody* body = probe_body()) {
    // The upper limit is larger than the drop gravity has just made, so a floor crossed by that
    // drop is still within the probe's span.
    collision_probe_set_vertical(body, f.gravity + 2.0f, -100.0f, &p->position);
    float floor = 0.0f;
    Vec4 plane;
    if (collision_probe_floor(body, collision_world(), &floor, &plane) == 1 &&
        floor >= p->position.y) {
      // Takes the flags from 7 to 1; state 2 then no longer moves the piece.
      p->flags &= uint16_t(~kPieceMoving);
      p->position.y = floor;
      p->state[0] = 2;
    }
  }
  p->rotation = uint16_t(p->rotation + f.spin);
  // Under the area's default floor the wait is cut short, and the clip-plane test runs in this
  // same update.
  if (p->position.y < f.floor) f.countdown = 0;
}

void piece(EffectInstance* p) {
  PieceFields& f = fields(p);
  switch (p->state[0]) {
    case 0:
      piece_start(p);
      break;
    case 1:
      piece_fly(p);
      break;
    default:
      // Testing against 17 before taking 8 off keeps the byte from wrapping. From 128 it goes down
      // to 16 in 14 updates, and the next one ends the piece.
      if (f.alpha < kFadeEnd + kFadeStep) {
        p->flags |= kEffectKillAfter;
        return;
      }
      f.alpha = uint8_t(f.alpha - kFadeStep);
      break;
  }
  p->colour = (p->colour & 0x00ffffff) | uint32_t(f.alpha) << 24;
  if (f.countdown != 0) {
    --f.countdown;
    return;
  }
  // A zero in w makes the tested sphere a point.
  const Vec4 sphere{p->position.x, p->position.y, p->position.z, 0.0f};
  if (Vu0SphereOutsideClipPlanes(sphere)) p->flags |= kEffectKillAfter;
}

}  // namespace

void em01_debris_update(EffectInstance* e) {
  if ((e->id >> 24) == 0)
    burst(e);
  else
    piece(e);
}

void em01_debris_spawn(GameObject* o) {
  Em01Parts w = em01_parts(o);
  EffectInstance* b = effect_create(kBurstId, kCategory);
  if (b == nullptr || !w) return;
  b->update = effect_routine_id(em01_debris_update);
  b->owner = o;
  const Vec4& v = w.m->leap_vel;
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // rotate_up_to needs a unit direction. A leap at rest gets straight up, for which the rotation
  // changes nothing.
  b->velocity = len > 0.0f ? Vec4{v.x / len, v.y / len, v.z / len, 0.0f} : Vec4{0, 1, 0, 0};
}
