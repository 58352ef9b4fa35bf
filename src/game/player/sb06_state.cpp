// What sb06 keeps outside its own record (the globals, the player's sb06 fields, its world), the
// sparkle list of the warp and the followers of kind 4.
#include <algorithm>

#include "base/calc.h"
#include "base/heap.h"
#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "class/c_scene2d.h"
#include "class/c_vram.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx29.h"
#include "game/flow/heap.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_motion.h"
#include "game/player/player_states.h"
#include "game/player/sb06.h"
#include "game/player/sb06_world.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_work.h"

namespace {

// The sparkle list starts in this struct's particles field, a 32-bit address with 0 for an empty
// list, and the nodes chain through next. The same struct holds object handles that have to be let
// go before their objects vanish, see sb06_forget_object and sb06_area_reset.
Sb06Globals g_globals;
Sb06PlayerFields g_fields;
Sb06World g_world;

constexpr uint8_t kWarpClass = 5, kWarpKind = 40;
// Each sparkle takes one block of this size, so Sb06Particle has to fit in 64 bytes. draw() also
// relies on the size, since it picks colours from address bit 6 upwards.
constexpr uint32_t kNodeBytes = 64, kNodeAlign = 16;
constexpr uint16_t kAgeEnd = 32;
constexpr float kGrow = 2.8f, kDrag = 0.995f, kStartSize = 15.0f, kRise = 150.0f;
constexpr float kScatter = 0.00008f;
constexpr uint32_t kFrozen = 0x2000000;
constexpr uint32_t kBucket = 1023;
constexpr uint32_t kTexture = 523;
constexpr uint32_t kSparkleBlend = 0;

Sb06Particle* node_at(uint32_t addr) { return addr ? emu::to_ptr<Sb06Particle>(addr) : nullptr; }

// Queues one textured quad for a node, or nothing when the projection fails or a corner falls out
// of range. It only reads the node, so it can run while sparkles are frozen.
void draw(const Sb06Particle& n) {
  using namespace effect_draw;
  effect_draw::Screen c;
  if (!project_free(c, n.position, 0)) return;
  TextureRecord* tex = vram_find_texture(0, kTexture);
  // The three colour bits follow the node's place in the heap, so neighbours differ.
  const uint32_t a = emu::to_addr(&n);
  // Bit 6 is the lowest bit that differs between two adjoining 64-byte blocks. A set bit gives the
  // channel 207, a clear one 128.
  const auto ch = [a](int bit) { return (a >> bit) & 1 ? 128u + 79u : 128u; };
  // Alpha stays at 128 up to age 24 and then falls by 16 a tick: age 28 gives 4 * 0.125 * 128 =
  // 64, and age 32 gives 0. The update frees older nodes before drawing, so the difference is
  // never negative here.
  const float fade = std::min(1.0f, float(kAgeEnd - n.age) * 0.125f) * 128.0f;
  const uint32_t colour = ch(6) | ch(7) << 8 | ch(8) << 16 | uint32_t(fade) << 24;
  const float s = float(int32_t(scene_2d_scale));
  const float r = n.size * c.q * s;
  QuadVertex v[4];
  static constexpr float kU[4] = {0, 1, 0, 1}, kV[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) {
    const int32_t ang = int32_t(n.angle) + k * 1024;
    v[k].s = c;
    v[k].s.p.x = c.p.x + int32_t(calc_cos(ang) * r * 16.0f);
    v[k].s.p.y = c.p.y + int32_t(calc_sin(ang) * r * 7.0f);
    v[k].u = kU[k];
    v[k].v = kV[k];
    v[k].ok = fits16(v[k].s);
    // One corner that does not fit drops the whole sparkle. Nothing has been queued yet at this
    // point, so no partial quad is left behind.
    if (!v[k].ok) return;
  }
  EffectInstance e{};
  e.colour = colour;
  e.texture = tex;
  Blend b{};
  blend_of(kSparkleBlend, b);
  const QuadVertex* order[4] = {&v[0], &v[1], &v[3], &v[2]};
  const uint32_t words[4] = {};
  quad_record(&e, b, 0, order, 4, int32_t(kBucket) << 6, words);
}

void follower_hidden(GameObject* o, bool hidden) {
  o->flags = hidden ? uint16_t(o->flags & ~kObjVisible) : uint16_t(o->flags | kObjVisible);
}

}  // namespace

Sb06Globals& sb06_globals() { return g_globals; }
Sb06PlayerFields& sb06_player_fields() { return g_fields; }
// Hands out a reference, so callers can write the mode as well as read it. Without a player it
// refers to one shared static byte, and what is written there does not reach a player who appears
// later.
uint8_t& sb06_mode() {
  static uint8_t no_player = 0;
  GameObject* p = obj_player();
  return p ? pl_block_of(p)->mode : no_player;
}
void sb06_world_install(const Sb06World& world) { g_world = world; }
const Sb06World& sb06_world() { return g_world; }

// Has to run before an object's memory is reused, or these handles would point at whatever takes
// its place. Each handle is tested by itself because one object may sit in several.
void sb06_forget_object(GameObject* o) {
  if (o == nullptr) return;
  if (g_globals.live.get() == o) g_globals.live = nullptr;
  if (g_globals.pickup.get() == o) g_globals.pickup = nullptr;
  if (g_fields.order_target.get() == o) g_fields.order_target = nullptr;
}

void sb06_area_reset() {
  g_globals.live = nullptr;
  g_globals.pickup = nullptr;
  g_globals.spot_trigger = nullptr;
  g_fields.order_target = nullptr;
  sb06_particles_drop();
}

// Adds one sparkle above the warp object, at the head of the list. If there is no warp or the heap
// is full, nothing changes.
void sb06_particle_add() {
  GameObject* warp = obj_find_numbered(kWarpClass, kWarpKind, 0, 0);
  if (warp == nullptr) return;
  auto* n = static_cast<Sb06Particle*>(heap_alloc(game_heap(), kNodeBytes, kNodeAlign));
  if (n == nullptr) return;
  *n = Sb06Particle{};
  n->position = Vec4{warp->position.x + float(rand_int32() & 7), warp->position.y + kRise,
                     warp->position.z + float(rand_int32() & 7), 1.0f};
  // The masked random number runs from 0 to 32767, so each velocity component lies between about
  // -1.31 and 1.31 units a tick.
  const auto scatter = [] { return (float(rand_int32() & 0x7fff) - 16384.0f) * kScatter; };
  n->velocity.x = scatter();
  n->velocity.y = scatter();
  n->velocity.z = scatter();
  n->velocity.w = 0.0f;
  n->size = kStartSize;
  n->angle = uint16_t(rand_int32());
  n->age = 0;
  // Gives 8 to 23 angle units a tick, so every sparkle turns, and all in the same direction.
  n->spin = (rand_int32() & 15) + 8;
  n->next = g_globals.particles;
  g_globals.particles = emu::to_addr(n);
}

// Ages, moves and unlinks first, then draws the survivors in a second pass. While the frozen bit
// is set the first pass changes nothing, but the sparkles are still drawn.
void sb06_particle_update() {
  const bool frozen = (state_word_b() & kFrozen) != 0;
  // link points at the field that leads to the current node, either the list head or the previous
  // node's next. Removing the first node therefore needs no special case.
  uint32_t* link = &g_globals.particles;
  while (Sb06Particle* n = node_at(*link)) {
    if (!frozen) {
      ++n->age;
      // A node is still kept at age 32 and goes on its 33rd tick. By then its size has grown from
      // 15 to 15 + 32 * 2.8 = 104.6.
      if (n->age > kAgeEnd) {
        *link = n->next;
        heap_free(game_heap(), n);
        // link stays put because it already leads to the following node; moving it on would go
        // through freed memory.
        continue;
      }
      n->size += kGrow;
      n->angle = uint16_t(n->angle + (n->spin & 0xffff));
      n->position.x += n->velocity.x;
      n->position.y += n->velocity.y;
      n->position.z += n->velocity.z;
      n->velocity.x *= kDrag;
      n->velocity.y *= kDrag;
      n->velocity.z *= kDrag;
    }
    link = &n->next;
  }
  for (Sb06Particle* n = node_at(g_globals.particles); n; n = node_at(n->next)) draw(*n);
}

void sb06_particle_clear() {
  for (Sb06Particle* n = node_at(g_globals.particles); n;) {
    // The next address must be read before the node is freed.
    Sb06Particle* next = node_at(n->next);
    heap_free(game_heap(), n);
    n = next;
  }
  g_globals.particles = 0;
}

// Unlike sb06_particle_clear this neither reads nor frees the nodes. It works even when their
// memory is already gone, but leaves them allocated if the heap is still in use.
void sb06_particles_drop() { g_globals.particles = 0; }

uint32_t sb06_particle_count() {
  uint32_t c = 0;
  for (Sb06Particle* n = node_at(g_globals.particles); n; n = node_at(n->next)) ++c;
  return c;
}

void sb06_followers_set_step(uint8_t step) {
  // obj_next takes no argument, so the walk's position is kept outside this loop; the body must
  // not start another walk.
  for (GameObject* o = obj_first(kSbClass); o; o = obj_next())
    if (o->kind == 4) sb06_step(o) = step;
}

void sb04_init(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  b->collide_flags = 3;
  b->hit_state = 2;
  w->busy = 0;
  w->flags = uint16_t((w->flags & ~0x40) | kObjVisible | kObjCameraTest);
  w->sb.kind_mark = 0;
  w->sb.use_home = 0;
  w->frame_hook = 0;
  // A follower without a motion controller skips the whole motion setup but still gets its state
  // word and trails.
  if (MotionController* c = w->motion_links.motion.get()) {
    if (Model* m = w->model.get()) motion_bind_model(c, m, 0);
    if (MotionControllerLayers* l = pl_layers(w)) motion_layers_assign(l, 0, 0xff, 0xff, 0xff);
    motion_set_joint_masks(c, 0x1ff, 0, 0x7ffe01, 0);
    c->flags |= 0x52;
    pl_motion_start(w, 0, 64, 0, 0);
  }
  pl_state_word_set(w, 0);
  if (w->sub != 1) return;
  const Vec4 none{0.0f, 0.0f, 0.0f, 1.0f};
  constexpr uint8_t kTrail = 1;
  fx29_spawn_char(w, kTrail, 1, 0x100, 0x6000007f, &none);
  fx29_spawn_char(w, kTrail, 3, 0x100, 0x4000007f, &none);
  fx29_spawn_char(w, kTrail, 6, 0x100, 0x4000007f, &none);
}

void sb04_main(GameObject* o) {
  SbWork* w = sb_of(o);
  GameObject* ally = w->sb.ally.get();
  // Returning here also holds a running step 0 timer, as sb04_follow_step is not reached while the
  // ally is missing or hidden.
  if (ally == nullptr || !(ally->flags & kObjVisible)) {
    follower_hidden(w, true);
    return;
  }
  // Shown before the step runs, because step 0 may hide the follower again in the same call.
  follower_hidden(w, false);
  if (w->state == 0 && w->sub_state == 0) sb04_follow_step(w);
}

void sb04_follow_step(GameObject* o) {
  SbWork* w = sb_of(o);
  switch (sb06_step(o)) {
    case 0: {
      uint16_t& t = sb06_timer(o);
      // With a timer of 3 the follower stays hidden for three calls; the fourth finds 0, moves to
      // step 1 and takes the ally's place at once.
      if (t != 0) {
        --t;
        follower_hidden(w, true);
        return;
      }
      sb06_step(o) = 1;
      [[fallthrough]];
    }
    case 1:
      if (GameObject* a = w->sb.ally.get()) {
        w->position = a->position;
        w->position.y += 4.0f;
        w->angles = a->angles;
      }
      break;
    // Steps 2 and 3 each start a motion once and fall back to step 1. The position is not copied
    // in that call, only from the next one on.
    case 2:
      pl_motion_start(o, 0x802, 64, 0, 0);
      sb06_step(o) = 1;
      break;
    case 3:
      pl_motion_start(o, 0x800, 64, 0, 0);
      sb06_step(o) = 1;
      break;
    default:
      break;
  }
}
