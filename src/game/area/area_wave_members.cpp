// The wave members: counting, creating and ending them.
#include <cmath>

#include "base/rand.h"
#include "game/area/area_waves.h"
#include "game/enemy/enemy_services.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stageobj/object_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kClassEnemy = 2;
constexpr uint8_t kClassNpc = 3;

constexpr WaveServices kGameServices{obj_create_by_class, enemy_remove};
// Creation and removal of members go through this pointer, so an installed table replaces both.
const WaveServices* g_services = &kGameServices;

// Members already in their end or free routine don't count, so they leave room under the spawn
// limits.
bool active(const GameObject* o) {
  return obj_is_valid(o) && (o->flags & kObjActive) && o->routine != kRoutineEnd &&
         o->routine != kRoutineFree;
}

bool wave_enemy_kind(const GameObject* o) {
  return o->kind == kWaveEnemyKind || o->kind == kWaveEnemyKindB;
}

// obj_next takes no argument, so the walk's position is kept outside this loop and is_member must
// not start another walk. Enemies count here whatever their sub, unlike in for_each_member.
int32_t count(uint8_t cls, bool (*is_member)(const GameObject*)) {
  int32_t n = 0;
  for (GameObject* o = obj_first(cls); o; o = obj_next())
    if (is_member(o) && active(o)) ++n;
  return n;
}

// The class decides which layout extra_work is read as. An object without extra work gets no
// timer.
void set_life(GameObject* o, uint16_t frames) {
  uint8_t* extra = o->extra_work.get();
  if (!extra) return;
  if (o->class_id == kClassEnemy)
    reinterpret_cast<WaveEnemyExtra*>(extra)->life_timer = frames;
  else
    reinterpret_cast<WaveNpcExtra*>(extra)->life_timer = frames;
}

// Returns null if creation fails. The w of the position is set to 1 whatever the point holds.
GameObject* spawn(uint8_t cls, uint8_t kind, const Vec4& point) {
  GameObject* o = g_services->create(cls, kind, 0);
  if (!o) return nullptr;
  set_life(o, kWaveLifeFrames);
  o->position = Vec4{point.x, point.y, point.z, 1.0f};
  return o;
}

// Every valid member: enemies of the wave kinds with sub 0, and the kind-8 characters.
template <typename F>
void for_each_member(F&& f) {
  for (GameObject* o = obj_first(kClassEnemy); o; o = obj_next())
    if (obj_is_valid(o) && wave_enemy_kind(o) && o->sub == 0) f(o);
  for (GameObject* o = obj_first(kClassNpc); o; o = obj_next())
    if (obj_is_valid(o) && o->kind == kWaveNpcKind) f(o);
}

}  // namespace

// Only the pointer is kept, so the table must outlive its use. Null brings the game's own services
// back.
void wave_services_install(const WaveServices* services) {
  g_services = services ? services : &kGameServices;
}

void wave_member_remove(GameObject* member) { g_services->remove(member); }

int32_t wave_count_em21() { return count(kClassEnemy, wave_enemy_kind); }

int32_t wave_count_npc08() {
  return count(kClassNpc, [](const GameObject* o) { return o->kind == kWaveNpcKind; });
}

// The limit covers both enemy kinds, though only kWaveEnemyKind is created. Returns 1 only when an
// object was made.
int32_t wave_spawn_em21(const Vec4& point, int32_t max) {
  if (wave_count_em21() >= max) return 0;
  return spawn(kClassEnemy, kWaveEnemyKind, point) ? 1 : 0;
}

// Like wave_spawn_em21, but also marks the slot as spawned, and only after creation succeeded.
int32_t wave_spawn_em21_at(const Vec4& point, int32_t max) {
  if (wave_count_em21() >= max) return 0;
  GameObject* o = spawn(kClassEnemy, kWaveEnemyKind, point);
  if (!o) return 0;
  enemy_mark_slot_spawned(o);
  return 1;
}

int32_t wave_spawn_npc08(const Vec4& point, int32_t max) {
  if (wave_count_npc08() >= max) return 0;
  return spawn(kClassNpc, kWaveNpcKind, point) ? 1 : 0;
}

// Height is ignored and the edge is outside: at dx 3 and dz 4 the distance is 5, so a radius of 5
// keeps the member. Removal happens during the list walk.
void wave_remove_in_circle(const WaveCircle& c) {
  for_each_member([&](GameObject* o) {
    const float dx = o->position.x - c.x, dz = o->position.z - c.z;
    if (std::sqrt(dx * dx + dz * dz) < c.radius) wave_member_remove(o);
  });
}

// Each member gets its own draw, so about half go, not exactly half.
void wave_thin_out() {
  for_each_member([](GameObject* o) {
    if (rand_int32() & 1) wave_member_remove(o);
  });
}

namespace {

constexpr float kNearView = 200.0f;
constexpr float kFarView = 610.0f;
constexpr uint16_t kSeenLife = 300;

// In-view flag and life timer of one member; true when its life ran out.
bool life_step(GameObject* o, uint16_t& timer, uint8_t& in_view, bool far_rule) {
  in_view = 0;
  // Being in view refills the timer. The call that last sees a member leaves 299, so it ends on
  // the 300th unseen call in a row.
  if (!Vu0PointOutsideClipPlanes(o->position, kNearView)) {
    timer = kSeenLife;
    in_view = 1;
  } else if (far_rule && Vu0PointOutsideClipPlanes(o->position, kFarView)) {
    timer = 0;
  }
  // Testing for zero before the decrement keeps the unsigned timer from wrapping to 65535.
  if (timer == 0) return true;
  --timer;
  return false;
}

}  // namespace

// Enemies can also end at once when outside the far view, while characters only run out their
// timer. Members without extra work are skipped.
void wave_members_life_step() {
  for_each_member([](GameObject* o) {
    uint8_t* extra = o->extra_work.get();
    if (!extra) return;
    bool ended;
    if (o->class_id == kClassEnemy) {
      auto* e = reinterpret_cast<WaveEnemyExtra*>(extra);
      ended = life_step(o, e->life_timer, e->in_view, true);
    } else {
      auto* e = reinterpret_cast<WaveNpcExtra*>(extra);
      ended = life_step(o, e->life_timer, e->in_view, false);
    }
    if (ended) wave_member_remove(o);
  });
}
