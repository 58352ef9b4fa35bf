// The challenge marks: each releases a points orb when the current challenge asks for the move
// that struck the object.
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_world.h"

namespace {

// Compares the current challenge number with the one an entry point stands for and, on a match,
// spawns a hit effect at the struck object's position. The number is read afresh through current,
// and an object that can't be read spawns nothing. fx06_challenge_mark_00 also tests the player's
// lock and angle, and it alone reports whether it spawned.
constexpr uint8_t kPointsCode = 2;
constexpr uint16_t kMarkLife = 300;
constexpr uint32_t kLockHeld = 0x1;
constexpr int32_t kBehind = 1100;

int32_t current() {
  const Fx06World& w = fx06_world();
  // -1 equals none of the numbers compared here, so nothing is released while no callback is
  // installed.
  return w.challenge_number ? w.challenge_number() : -1;
}

void release(GameObject* object) {
  Fx06Object o;
  if (fx06_object(object, &o)) fx06_spawn_hit(o.position, kPointsCode, kMarkLife);
}

void mark(GameObject* object, int32_t challenge) {
  if (current() == challenge) release(object);
}

}  // namespace

int32_t fx06_challenge_mark_00(GameObject* struck) {
  if (current() != 0) return 0;
  Fx06Player p;
  Fx06Object o;
  if (!fx06_player(&p) || !fx06_object(struck, &o)) return 0;
  // An address in lock_target counts only while the lock bit is set too.
  if (!(p.flags & kLockHeld) || p.lock_target != emu::to_addr(struck)) return 0;
  const Fx06World& w = fx06_world();
  // The difference has to exceed the limit: 1100 releases nothing, 1101 does. No angle callback
  // also means no release.
  if (!w.angle_diff ||
      w.angle_diff(o.yaw, o.position.x, o.position.z, p.position.x, p.position.z) <= kBehind)
    return 0;
  fx06_spawn_hit(o.position, kPointsCode, kMarkLife);
  return 1;
}

void fx06_challenge_mark_01(GameObject* o) { mark(o, 1); }
void fx06_challenge_mark_04(GameObject* o) { mark(o, 4); }
void fx06_challenge_mark_05(GameObject* o) { mark(o, 5); }
void fx06_challenge_mark_05_0a(GameObject* o) {
  if (current() == 5 || current() == 10) release(o);
}
void fx06_challenge_mark_06(GameObject* o) { mark(o, 6); }
void fx06_challenge_mark_07(GameObject* o) { mark(o, 7); }
void fx06_challenge_mark_08(GameObject* o) { mark(o, 8); }
void fx06_challenge_mark_09(GameObject* o) { mark(o, 9); }
void fx06_challenge_mark_0b(GameObject* o) { mark(o, 11); }
void fx06_challenge_mark_0c(GameObject* o) { mark(o, 12); }
void fx06_challenge_mark_0d(GameObject* o) { mark(o, 13); }
void fx06_challenge_mark_0e(GameObject* o) { mark(o, 14); }
void fx06_challenge_mark_0f(GameObject* o) { mark(o, 15); }
void fx06_challenge_mark_11(GameObject* o) { mark(o, 17); }
void fx06_challenge_mark_11b(GameObject* o) { mark(o, 17); }
void fx06_challenge_none(GameObject*) {}
