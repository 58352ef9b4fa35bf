/*
 * Gives weapon parts stateless helpers for reading the game's state, testing the background and
 * doing vector work. The mode, area and owner checks read shared words and tables afresh on each
 * call, so their answers hold only for that moment. segment_hit runs a segment through the
 * collision world's own probe body, and wall_bounce builds on it to move an object and change its
 * velocity. normalized_or gives those steps a usable direction when a vector has almost no length.
 */
#include "game/part/wp_ranged_util.h"

#include <cmath>

#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "game/object/collision_world.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace wp_ranged {

namespace {
constexpr uint32_t kStreamScene = 0x40000000;
constexpr uint32_t kTimedChallenge = 0x8000;
constexpr float kTinyLength = 1e-6f;
}  // namespace

// A null owner gives false, so a caller that must also end with a missing owner has to test for
// that itself.
bool owner_leaving(const GameObject* owner) {
  return owner != nullptr && (owner->class_id == 1 || owner->class_id == 3) &&
         (owner->routine == kRoutineEnd || owner->routine == kRoutineFree);
}

bool stream_scene() { return (state_word_a() & kStreamScene) != 0; }
bool challenge_mode() { return (state_word_a() & kTimedChallenge) != 0; }
bool in_area(uint16_t area) { return g_AreaState.area == area; }

bool segment_hit(const Vec4& a, const Vec4& b, uint32_t mask, Vec4* hit, Vec4* normal) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  // The probe belongs to the world and is shared: both ends must be set before each test, since
  // the last caller's segment is still in it.
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, a);
  collision_probe_set_end(body, b);
  // The test takes the classes by address, so it gets a local copy.
  uint32_t classes = mask;
  return collision_segment_test(body, world, hit, normal, &classes) != 0;
}

bool wall_bounce(GameObject* o, uint32_t mask, Vec4* hit) {
  Vec4 n{};
  if (!segment_hit(o->prev_position, o->position, mask, hit, &n)) return false;
  const Vec4 wall = normalized_or(n, Vec4{0, 1, 0, 0});
  // From the wall to where the object ended up; its length d is the distance to give back along
  // the new direction.
  const Vec4 to{o->position.x - hit->x, o->position.y - hit->y, o->position.z - hit->z, 0};
  const float d = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  const Vec4 heading = normalized_or(o->destination, wall);
  const Vec4 slide =
      normalized_or(Vec4{wall.x + heading.x, wall.y + heading.y, wall.z + heading.z, 0}, wall);
  o->position = Vec4{hit->x + d * slide.x, hit->y + d * slide.y, hit->z + d * slide.z, 1.0f};
  // Example on a floor with normal (0, 1, 0): velocity (8, -6, 0) has speed 10, adding 0.8 * 10
  // along the normal gives (8, 2, 0), and rescaling that to speed 7 leaves about (6.8, 1.7, 0).
  const Vec4 v = o->destination;
  const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const Vec4 out = normalized_or(
      Vec4{v.x + 0.8f * s * wall.x, v.y + 0.8f * s * wall.y, v.z + 0.8f * s * wall.z, 0}, wall);
  o->destination = Vec4{out.x * 0.7f * s, out.y * 0.7f * s, out.z * 0.7f * s, 0};
  return true;
}

void sound_at(uint32_t id, const GameObject* part, const Vec4& point) {
  const Vec4 at{point.x, point.y, point.z, 1.0f};
  se_request(id, int32_t(emu::to_addr(part)), &at, 0, 0, 0, 0);
}

uint8_t owner_weapon(const GameObject* owner) {
  // The reader is an optional entry of the part world table; while it is not set, each owner reads
  // as weapon 0.
  const auto read = part_world().owner_weapon;
  return owner != nullptr && read ? read(owner) : 0;
}

void mesh_part_show(Model* m, uint32_t i, bool shown) {
  if (m == nullptr || i >= m->part_count) return;
  ModelPart* part = model_part(m, i);
  if (part == nullptr) return;
  if (shown)
    part->flags &= ~kPartHidden;
  else
    part->flags |= kPartHidden;
}

GameObject* object_at(uint32_t addr, uint8_t cls, uint8_t kind) {
  if (addr == 0) return nullptr;
  GameObject* o = emu::to_ptr<GameObject>(addr);
  // Validity comes first: class and kind may be read only once the manager confirms that the
  // address is still an object.
  if (!obj_is_valid(o) || o->class_id != cls || o->kind != kind) return nullptr;
  return o;
}

Vec4 apply_point(const Mat4& m, float x, float y, float z) {
  Vec4 out{};
  Vu0ApplyMatrix(out, m, Vec4{x, y, z, 1.0f});
  out.w = 1.0f;
  return out;
}

Vec4 normalized_or(const Vec4& v, const Vec4& fallback) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negated comparison so that a NaN length also takes the fallback.
  if (!(len > kTinyLength)) return fallback;
  return Vec4{v.x / len, v.y / len, v.z / len, 0.0f};
}

}  // namespace wp_ranged
