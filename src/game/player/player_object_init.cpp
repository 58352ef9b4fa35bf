// The player object's set-up in place: its own static records (model, shadow record and motion
// controller), which no pool owns, since the player lives for the whole run.
#include <cstring>

#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/object/object_code.h"
#include "game/player/character_switch.h"
#include "game/player/pl_hit.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace {

constexpr uint32_t kControllerKind = 1;
constexpr uint32_t kControllerLayers = 4;
constexpr uint32_t kControllerRecords = 4;
constexpr uint32_t kControllerOptions = 7;
constexpr uint32_t kRestartMotion = 48;
constexpr uint32_t kRestartBlend = 64;
constexpr uint16_t kInitFlags = 0x0047;
constexpr uint8_t kTargetClass = 3;
constexpr uint8_t kAttackLevel = 100;
constexpr float kBlendStart = 0.9f;
constexpr uint8_t kType4Weapon = 57;

struct alignas(16) PlayerStatics {
  Model model;
  alignas(16) uint8_t shadow[256];
  // The actor's body (the floor probe) and the character block's bodies 1 and 2: the player is
  // made by no pool, so its bodies are static records of its own too.
  CollisionBody bodies[3];
};

PlayerStatics* g_statics = nullptr;
uint32_t g_statics_generation = 0;
uint32_t g_controller = 0;  // console address of the controller's buffer
uint32_t g_controller_generation = 0;

PlayerStatics* statics() {
  if (!g_statics || g_statics_generation != emu::console_static_generation()) {
    g_statics = emu::console_static<PlayerStatics>(1);
    g_statics_generation = emu::console_static_generation();
  }
  return g_statics;
}

uint32_t controller_buffer() {
  if (g_controller == 0 || g_controller_generation != emu::console_static_generation()) {
    const uint32_t need = motion_controller_size(kControllerKind, kControllerLayers,
                                                 kControllerRecords, kControllerOptions);
    void* at = emu::console_static_bytes(need, 64);
    g_controller = at ? emu::to_addr(at) : 0;
    g_controller_generation = emu::console_static_generation();
  }
  return g_controller;
}

void clear_head(GameObject* o, int32_t type, int32_t variant) {
  // Everything starts over but the save block's shared block, which belongs to the records.
  auto* c = static_cast<CharacterObject*>(o);
  uint8_t shared[kCharacterSharedBlockBytes];
  std::memcpy(shared, pl_block_of(o)->shared, sizeof(shared));
  std::memset(static_cast<void*>(c), 0, sizeof(CharacterObject));
  std::memcpy(pl_block_of(o)->shared, shared, sizeof(shared));
  o->kind = uint8_t(type);
  o->alive = 1;
  o->flags = kInitFlags;
  o->routine = kRoutineInit;
  o->class_id = 0;
  o->sub = uint8_t(variant);
  o->target_class = kTargetClass;
  o->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  o->prev_position = o->position;
  o->scale = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
}

void clear_block(CharacterBlock* b, int32_t type) {
  b->remembered_kind = uint8_t(type);
  b->remembered_form = 0xff;
  b->remembered_weapon = 0xff;
  b->special_counter = 0;
  b->special_gauge = 0;
  b->special_gauge_max = 0;
  for (float& f : b->blend) f = kBlendStart;
  b->deferred_weapon_flag = b->deferred_weapon_kind = b->deferred_weapon_level = 0;
  b->deferred_rank_flag = b->deferred_rank = 0;
  b->deferred_write_flag = b->deferred_write_weapon = b->deferred_write_character = 0;
  b->tally_special = b->tally_pickup = b->tally_damage = 0;
  b->pad_port = 0;
  for (uint8_t& a : b->analog) a = 0x80;
}

}  // namespace

Vec4 g_PlSafePosition{0.0f, 0.0f, 0.0f, 1.0f};

Model* pl_static_model() {
  PlayerStatics* s = statics();
  return s ? &s->model : nullptr;
}

void pl_motion_restart(GameObject* player, bool use_default) {
  if (player == nullptr) return;
  MotionController* c = player->motion_links.motion.get();
  if (c == nullptr) return;
  const MotionOps& ops = motion_ops(c);
  const uint32_t motion = use_default ? kRestartMotion : uint32_t(pl_default_motion(player));
  ops.begin_frame(c);
  // The motion's bank byte picks the controller's bank (bank 0 for motion 48).
  pl_motion_start_direct(player, motion, kRestartBlend, 0, 0);
  // The layered controller's step writes, blends and samples its layers.
  ops.step(c, &player->position);
  ops.blend_step(c);
}

void pl_object_init(GameObject* player, int32_t type, int32_t variant, int32_t weapon_kind,
                    int32_t weapon_level, int32_t charge_rank) {
  if (player == nullptr) return;
  if (type < 0 || type > 4) {
    DbgReportOnce("pl_object_init", __LINE__);
    type = 0;
  }
  clear_head(player, type, variant);
  CharacterBlock* b = pl_block_of(player);
  clear_block(b, type);

  // The model itself is built by the character's model load into the player's own record;
  // until then the player has none.
  PlayerStatics* s = statics();
  if (s) {
    std::memset(static_cast<void*>(&s->model), 0, sizeof(s->model));
    std::memset(s->shadow, 0, sizeof(s->shadow));
    player->shadow_records = emu::cptr<ShadowRecord>(emu::to_addr(s->shadow));
    std::memset(static_cast<void*>(s->bodies), 0, sizeof(s->bodies));
    pl_actor(player)->body = &s->bodies[0];
    b->bodies[0] = &s->bodies[1];
    b->bodies[1] = &s->bodies[2];
  }
  if (const uint32_t at = controller_buffer(); at != 0) {
    motion_controller_create(at, &player->motion_links, kControllerKind, kControllerLayers,
                             kControllerRecords, kControllerOptions);
  }

  auto* actor = pl_actor(player);
  actor->hit_reaction = obj_code_register(&pl_hit_receive);
  actor->attack_level = kAttackLevel;

  if (type == 4) {
    // Type 4 plays on type 0's record: it starts that record over with its own weapon waiting.
    if (CharacterRecord* r = pl_char_record(0)) {
      r->variant = 0;
      r->weapon_kind = kType4Weapon;
      r->weapon_level = 0;
      r->equip_slot = 0xff;
    }
  }

  pl_character_model_load(player, type, variant, weapon_kind, weapon_level, charge_rank);
  pl_weapon_change_apply(player);
  pl_motion_restart(player, true);
  b->player_flags |= kPlFirstFramePending;
}
