/*
 * Places the player and creates an area's listed objects. The player's place comes from the first
 * source that applies: loaded game, warp return, keep place, entry point. Object lists run to a
 * negative end mark and hook-point lists by count.
 */
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/area_control/area_control.h"
#include "game/effect/effect_services.h"
#include "game/menu/game_settings.h"
#include "game/object/object_manager.h"
#include "game/player/player_services.h"
#include "game/record/game_record.h"
#include "game/stageobj/stageobj_services.h"

namespace {

constexpr uint32_t kState0LoadedGame = 0x8;
constexpr uint32_t kStateAWarpReturn = 0x100000;
constexpr uint32_t kStateAKeepPlace = 0x20;
constexpr int32_t kPhysicsResetFull = 1;

// The textures of placed objects come from VRAM area 1; their blocks from the work heap.
constexpr uint32_t kPlacedTextureArea = 1;
constexpr uint32_t kHookPointCharacter = 1;
constexpr uint8_t kHookPointClass = 5, kHookPointKind = 30;
// Their models come from VRAM area 0 and the asset set of key 1.
constexpr uint32_t kHookPointTextureArea = 0, kHookPointAssetKey = 1;
// Kinds whose placement tells the effect manager that placed effects exist.
constexpr uint8_t kPlacedEffectKinds[] = {40, 86};

// The return yaw is kept as a float; one outside the int range gives 0 rather than undefined.
int16_t yaw_of(float yaw) {
  // The range test comes first because an out-of-range float-to-int cast is undefined; the second
  // cast keeps the low 16 bits, so 65537.0 gives 1.
  return std::isfinite(yaw) && std::fabs(yaw) < 2147483648.0f ? int16_t(int32_t(yaw)) : 0;
}

// Where the player goes; false when it keeps its place.
bool choose_place(const AreaEntryPoint* entry, Vec4& position, AngleVec& angles) {
  // This bit is tested but not cleared here, so it wins over the warp and keep bits and leaves
  // both set for a later call.
  if (state_word_0() & kState0LoadedGame) {
    const LoadedGameLocation& at = g_LoadedGameLocation;
    position = Vec4{at.x, at.y, at.z, 1.0f};
    angles = AngleVec{0, at.yaw, 0};
    return true;
  }
  if (state_word_a() & kStateAWarpReturn) {
    const ReturnPosition& at = g_ReturnPosition;
    position = Vec4{at.x, at.y, at.z, 1.0f};
    angles = AngleVec{0, yaw_of(at.yaw), 0};
    // Cleared so that the return position serves one placement; a keep bit set at the same time
    // stays for the next call.
    state_word_a() &= ~kStateAWarpReturn;
    return true;
  }
  if (state_word_a() & kStateAKeepPlace) {
    state_word_a() &= ~kStateAKeepPlace;
    return false;
  }
  position = Vec4{float(entry->x), float(entry->y), float(entry->z), 1.0f};
  angles = AngleVec{0, int16_t(entry->yaw), 0};
  return true;
}

// True when choose_place would reach the entry point. It must test the same three bits, since that
// branch reads entry without a null check.
bool needs_entry() {
  return !(state_word_0() & kState0LoadedGame) &&
         !(state_word_a() & (kStateAWarpReturn | kStateAKeepPlace));
}

}  // namespace

void area_place_player(const AreaEntryPoint* entry) {
  GameObject* player = &game_player();
  if (!entry && needs_entry()) {
    DbgReportOnce("area_control", __LINE__);
    return;
  }
  Vec4 position{};
  AngleVec angles{};
  if (choose_place(entry, position, angles)) {
    player->position = position;
    player->angles = angles;
  }
  // Also runs when the player keeps its place: the root matrix is rebuilt from the position and
  // angles it has now.
  if (Model* model = player->model.get()) {
    calc_rot_matrix3_xyz(model->root, player->angles);
    model->root.row[3] = player->position;
    model->root.row[3].w = 1.0f;
  }
  pl_physics_reset(player, kPhysicsResetFull);
}

void area_spawn_objects(const AreaObjectRecord* first) {
  if (!first) return;
  for (const AreaObjectRecord* r = first; r->end_mark >= 0; ++r) {
    GameObject* object =
        obj_create({r->cls, r->kind, r->sub, kPlacedTextureArea, 0, 0, r->create_flags});
    if (!object) continue;
    object->number = r->number;
    object->position = Vec4{r->x, r->y, r->z, 1.0f};
    object->angles.y = r->yaw;
    // The cast below is unchecked, so other classes must leave here. The placed-effect test is
    // therefore also limited to classes 5 and 6.
    if (r->cls != 5 && r->cls != 6) continue;
    ActorObject* stage_object = static_cast<ActorObject*>(object);
    static_assert(sizeof stage_object->trigger_keys == sizeof r->keys);
    std::memcpy(stage_object->trigger_keys, r->keys, sizeof r->keys);
    for (uint8_t kind : kPlacedEffectKinds)
      if (r->kind == kind) g_EffectManager.placed_effects = 1;
  }
}

void area_spawn_kind30(const uint8_t* first, int32_t count) {
  // Tested before the null check, so a missing list is reported only when it would be read.
  if (game_player().kind != kHookPointCharacter || count <= 0) return;
  if (!first) {
    DbgReportOnce("area_control", __LINE__);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    GameObject* object = obj_create({kHookPointClass, kHookPointKind, 0, kHookPointTextureArea,
                                     kHookPointAssetKey, 0, kCreateBuildModel});
    // The offset follows i, not the number of objects made, so a failed creation does not shift
    // later records: i = 2 reads from byte 48.
    if (object) sobj5_1e_place(object, first + i * kHookPointBytes);
  }
}
