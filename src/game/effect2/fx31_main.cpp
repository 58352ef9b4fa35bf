// Family 31's main: the kind switch and the draw override, and what every kind shares.
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_motion_services.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_internal.h"
#include "game/flow/heap.h"
#include "game/menu/scroll_layer.h"

namespace {

// Kind bytes 3, 19 and 29-31 have no update: such an instance is made but never changes.
constexpr EffectRoutine kUpdates[fx31::kKindSlots] = {
    fx31_ground_ring_step,        // 0
    fx31_dome_step,               // 1
    fx31_flash_step,              // 2
    nullptr,                      // 3
    fx31_lightning_step,          // 4
    fx31_bolt_step,               // 5
    fx31_bolt_end_step,           // 6
    fx31_area_show_step,          // 7
    fx31_flare_step,              // 8
    fx31_spark_step,              // 9
    fx31_swirl_step,              // 10
    fx31_flash_burst_step,        // 11
    fx31_joint_sparks_step,       // 12
    fx31_joint_glow_step,         // 13
    fx31_ripple_step,             // 14
    fx31_particle_step,           // 15
    fx31_aura_step,               // 16
    fx31_aura_flame_step,         // 17
    fx31_aura_glow_step,          // 18
    nullptr,                      // 19
    fx31_ground_ring_short_step,  // 20
    fx31_dome_flash_step,         // 21
    fx31_chain_step,              // 22
    fx31_chain_spark_step,        // 23
    fx31_orb_grow_step,           // 24
    fx31_orb_burst_step,          // 25
    fx31_vortex_step,             // 26
    fx31_mist_step,               // 27
    fx31_band_step,               // 28
    nullptr,                      // 29
    nullptr,                      // 30
    nullptr,                      // 31
    fx31_joint_sprite_step,       // 32
    fx31_joint_emitter_step,      // 33
    fx31_joint_quad_step,         // 34
    fx31_joint_child_step,        // 35
};

// Kind bytes above 28 draw nothing of their own.
constexpr EffectRoutine kDraws[] = {
    fx31_ground_ring_draw,  // 0
    fx31_dome_draw,         // 1
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    fx31_area_show_draw,  // 7
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    fx31_ripple_draw,    // 14
    fx31_particle_draw,  // 15
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    fx31_ground_ring_draw,  // 20
    fx31_dome_draw,         // 21
    nullptr,
    nullptr,
    fx31_orb_draw,     // 24
    fx31_orb_draw,     // 25
    fx31_vortex_draw,  // 26
    nullptr,
    fx31_band_draw,  // 28
};

// Each table brings its own length as N. kDraws stops at kind 28, so kind 32 has an update but
// finds no draw; empty slots inside a table come back null in the same way.
template <size_t N>
EffectRoutine entry(const EffectRoutine (&table)[N], const EffectInstance* e) {
  // The kind is the top byte of the id: 0x051f0030 gives 5.
  const uint8_t kind = uint8_t(e->id >> 24);
  return kind < N ? table[kind] : nullptr;
}

}  // namespace

void fx31_main(EffectInstance* e) {
  if (EffectRoutine update = entry(kUpdates, e)) update(e);
}

// The area display and the orbs store this routine's id as their draw, so one registered routine
// serves them all and the kind picks the real draw each time.
void fx31_kind_dispatch(EffectInstance* e) {
  if (EffectRoutine draw = entry(kDraws, e)) draw(e);
}

namespace fx31 {

int16_t facing_yaw(const EffectInstance* e) {
  const Camera* camera = cam_game_camera();
  // Without a camera the instance keeps the yaw it has.
  if (camera == nullptr) return e->angle_y;
  const Vec4 d{camera->eye.x - e->position.x, camera->eye.y - e->position.y,
               camera->eye.z - e->position.z, 0.0f};
  // The yaw is the upper half of the packed angles, cut to the angle range; the lower half is
  // dropped.
  return int16_t((calc_vec_to_angles(d) >> 16) & kAngleMask);
}

// The block starts zeroed, and its console address goes into e->buffer. When the heap has no room,
// null comes back and buffer is left alone; the orb set-up passes that on and its step ends the
// instance.
void* own_block(EffectInstance* e, uint32_t bytes) {
  void* block = heap_alloc(game_heap(), bytes, 16);
  if (block == nullptr) return nullptr;
  std::memset(block, 0, bytes);
  e->buffer = emu::to_addr(block);
  return block;
}

void link_rects(UvRect* rects, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) ascr_uv_rect_link(&g_ScrollLayers, &rects[i]);
}

// Packs bank, family and kind into the id: bank 48, family 31 and kind 5 give 0x051f0030, with the
// second byte left 0.
EffectInstance* child(EffectInstance* creator, uint8_t bank, uint8_t kind) {
  const uint32_t id = uint32_t(bank) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
  EffectInstance* c = effect_create(id, creator->category);
  // Beyond the category only the position is handed on here, so a caller that needs an owner, a
  // depth bias or parameters sets them on the result, after testing it for null.
  if (c != nullptr) c->position = creator->position;
  return c;
}

}  // namespace fx31
