// Creation of a class-1 character from its create record.
#include "diag/dbg_output.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/player_services.h"
#include "game/player/sb_work.h"

namespace {

constexpr const char* kModule = "sb_create";
constexpr int32_t kSbStartHp = 128;

// Kinds 4 and 6 have no weapon: their weapon byte is their variant, and they take their model
// from texture area 0 with asset key 1.
bool weaponless(uint32_t kind) { return kind == 4 || kind == 6; }

}  // namespace

GameObject* sb_create(const SbCreateParams* params) {
  if (params == nullptr) return nullptr;
  const SbCreateParams& p = *params;
  if (p.kind >= kSbKindCount) {
    // The kind indexes the kind table; one past it would call through a stray row.
    DbgPrintf("sb_create: kind %u is not a companion kind\n", p.kind);
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  const bool plain = !weaponless(p.kind);
  GameObject* o = obj_create(ObjectCreateParams{kSbClass, p.kind, 0, plain ? 1u : 0u,
                                                plain ? 0u : 1u, 0, kCreateBuildModel});
  if (o == nullptr) return nullptr;
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  if (plain) {
    w->sub = p.variant;
    b->weapon_kind = p.weapon;
    b->weapon_level = p.level;
  } else {
    w->sub = p.weapon;
  }
  const SbKindRow& row = kSbKindTable[p.kind];
  w->sb.kind_init = obj_code_register(row.init);
  w->sb.kind_main = obj_code_register(row.main);
  w->sb.kind_extra = obj_code_register(row.extra);
  w->position = Vec4{p.pos[0], p.pos[1], p.pos[2], 1.0f};
  w->angles.y = int16_t(p.facing);
  w->hp_max = w->hp = kSbStartHp;
  w->sb.place_weapon = p.weapon;
  w->sb.place_level = p.level;
  w->sb.place_param = p.param;
  w->sb.home_radius = p.home_radius;
  w->sb.home_point = Vec4{p.home[0], p.home[1], p.home[2], 0.0f};
  w->sb.place_word = p.place_word;
  return o;
}
