// The locked grapple point and its records, and the stage objects' services the haul asks for.
#include "game/object/game_object.h"
#include "game/player/character_records.h"
#include "game/player/pl01_grapple_point.h"
#include "game/player/pl01_search.h"
#include "game/player/player_services.h"

namespace {

Pl01GrappleLink g_link;

}  // namespace

bool pl01_is_grapple(const GameObject* object) {
  return object != nullptr && object->class_id == kGrappleClass && object->kind == kGrappleKind;
}

bool pl01_grapple_locked(GameObject* player, Pl01Grapple* out) {
  *out = Pl01Grapple{};
  if (player == nullptr || !pl_lockon_target_valid(player)) return false;
  GameObject* o = pl_block_of(player)->lockon_target.get();
  if (!pl01_is_grapple(o) || !o->extra_work) return false;
  auto* work = emu::to_ptr<GrappleWork>(o->extra_work.addr);
  const GrappleType* type = work->type.get();
  if (type == nullptr || !type->hold) return false;
  *out = Pl01Grapple{o, work, type, type->hold.get()};
  return true;
}

// The hold record's first float: how far from the point the grapple aim looks for an enemy.
float pl01_grapple_hold_start(GameObject* point) {
  if (!pl01_is_grapple(point) || !point->extra_work) return 0.0f;
  const GrappleType* type = emu::to_ptr<GrappleWork>(point->extra_work.addr)->type.get();
  const GrappleHold* hold = type ? type->hold.get() : nullptr;
  return hold ? hold->point[0] : 0.0f;
}

Vec4& pl01_grapple_velocity(GameObject* point) { return point->destination; }

void pl01_grapple_link_install(const Pl01GrappleLink& link) { g_link = link; }
const Pl01GrappleLink& pl01_grapple_link() { return g_link; }
