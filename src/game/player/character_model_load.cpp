// The character's model load: the old character's data released, the new character's file
// loaded and its model with the secondary blocks built in the model buffer the previous load did
// not use. Everything the buffer must hold is sized before anything is built, so a model that
// does not fit fails the load and nothing lands past the buffer.
#include <cstring>

#include "class/c_asset.h"
#include "class/c_cloth.h"
#include "class/c_jiggle.h"
#include "class/c_pchain.h"
#include "class/c_sequence.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/object/object_assets.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_data.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_stick.h"
#include "game/stage/shadow.h"

void pl_model_buffer_advance();

namespace {

constexpr const char* kModule = "game\\player";
constexpr uint32_t kCharacterVram = 8;
constexpr uint32_t kTextureParamPort = 128;
constexpr uint32_t kClothBlockBytes = 24;
constexpr uint32_t kPointChainBlockBytes = 48;
constexpr uint32_t kEffectCategoryCharacter = 0x7610000;
static_assert(sizeof(SequencePlayer) <= kSequencePlayerBytes);
static_assert(sizeof(ClothSet) <= kClothBlockBytes);
static_assert(sizeof(PointChain) <= kPointChainBlockBytes);

constexpr uint32_t align16(uint32_t v) { return (v + 15) & ~15u; }

struct Accessory {
  uint8_t cls, kind, sub;
};
// The accessory objects each character type brings, ended when the type leaves.
constexpr Accessory kAccessories1[] = {{5, 205, 1}};
constexpr Accessory kAccessories2[] = {{4, 37, 0}, {6, 176, 0}};
constexpr Accessory kAccessories3[] = {{5, 215, 0}, {6, 181, 0}};
constexpr Accessory kAccessories04[] = {{4, 6, 0}, {5, 205, 0}, {6, 166, 0}, {6, 89, 0}};

void end_accessories(uint8_t type) {
  const Accessory* list = kAccessories04;
  size_t n = std::size(kAccessories04);
  if (type == 1) {
    list = kAccessories1;
    n = std::size(kAccessories1);
  } else if (type == 2) {
    list = kAccessories2;
    n = std::size(kAccessories2);
  } else if (type == 3) {
    list = kAccessories3;
    n = std::size(kAccessories3);
  }
  for (size_t i = 0; i < n; ++i)
    obj_end_kind_and_unbind(list[i].cls, list[i].kind, list[i].sub, kAssetKeyCharacter, 0);
}

void release_old(GameObject* player) {
  vram_area_release(kCharacterVram);
  vram_area_reset(kCharacterVram);
  asset_unregister(0, player->kind, player->sub, kAssetKeyCharacter, 1);
  player->motion_banks[3] = 0;
  if (MotionController* c = player->motion_links.motion.get()) c->motion_bank[3] = 0;
  pl_parts_release(player, 1);
  end_accessories(player->kind);
  effect_end_category(kEffectCategoryCharacter);
  obj_destroy_pool(kPoolWeaponSpawns);
}

bool chunk_has_cloth(uint32_t chunk) {
  const auto* h = emu::to_ptr<ModelChunk>(chunk);
  const auto* records = emu::to_ptr<ModelPartRecord>(chunk + kModelChunkHeaderSize);
  for (uint32_t i = 0; i < h->part_count; ++i)
    if (records[i].flags & kClothPartRecordFlag) return true;
  return false;
}

// Where each block of the load lies in the buffer [base, base + kPlModelBufferBytes).
struct Layout {
  uint32_t model, work, shadow, sequences, cloth, chain, jiggle, end;
};

}  // namespace

int32_t pl_character_model_load(GameObject* player, int32_t type, int32_t variant,
                                int32_t weapon_kind, int32_t weapon_level, int32_t charge_rank) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  release_old(player);

  if (!pl_record_of_type(player, type)) return 0;
  player->sub = uint8_t(variant);
  // The model data change under the micro-program draws of this frame.
  ModelReloadFlag = 1;
  const CharacterSwitchLink& link = pl_switch_link();
  if (link.load_player) link.load_player(type, variant);
  if (!asset_bind_object(player, kAssetKeyCharacter)) return 0;

  // Size everything the buffer holds before anything is built in it.
  const uint32_t base = pl_model_buffer_next();
  const uint32_t chunk = player->model_data;
  if (base == 0 || chunk == 0) {
    DbgReportOnce(kModule, __LINE__);
    return 0;
  }
  const uint32_t limit = base + kPlModelBufferBytes;
  const uint32_t model_bytes = model_buffer_size(chunk);
  if (model_bytes == 0) {
    // A model the load cannot size (no parts, or not skinned) cannot be placed safely.
    DbgReportOnce(kModule, __LINE__);
    return 0;
  }
  const uint32_t players = type == 0 ? 2 : 1;
  const bool cloth = chunk_has_cloth(chunk);
  const int32_t chain_bytes = pchain_buffer_size(0, uint8_t(type));
  const uint32_t jiggle_bytes = jiggle_buffer_size(0, uint8_t(type));
  Layout l{};
  l.model = base;
  l.work = align16(base + sizeof(Model));
  l.shadow = align16(l.work + model_bytes);
  l.sequences = align16(l.shadow + sizeof(MeshShadow));
  const uint32_t sequences_end = l.sequences + players * kSequencePlayerBytes;
  auto tail_end = [&](uint32_t cloth_bytes) {
    l.cloth = align16(sequences_end);
    uint32_t end = cloth_bytes ? l.cloth + kClothBlockBytes + cloth_bytes : l.cloth;
    l.chain = align16(end);
    end = chain_bytes > 0 ? align16(l.chain + kPointChainBlockBytes) + uint32_t(chain_bytes)
                          : l.chain;
    l.jiggle = align16(end);
    l.end = l.jiggle + jiggle_bytes;
    return uint64_t(l.end);
  };
  if (tail_end(cloth ? 1 : 0) > limit) {
    DbgReportOnce(kModule, __LINE__);
    return 0;
  }

  const uint32_t key = ((uint32_t(variant) << 8) | uint32_t(type)) << 8;
  TextureRecord* texture = vram_find_texture(kCharacterVram, key);
  auto* model = emu::to_ptr<Model>(l.model);
  std::memset(static_cast<void*>(model), 0, sizeof(Model));
  model_init(model, chunk, texture, l.work, key + kTextureParamPort);
  // The cloth's grids are measured on the built model, which lies inside the buffer; the blocks
  // behind it are placed only once they are known to fit too.
  const int32_t grid_bytes = cloth ? cloth_measure_parts(model) : 0;
  if (tail_end(grid_bytes > 0 ? uint32_t(grid_bytes) : 0) > limit) {
    DbgReportOnce(kModule, __LINE__);
    return 0;
  }
  std::memset(emu::to_ptr<uint8_t>(l.shadow), 0, l.end - l.shadow);
  pl_model_buffer_advance();
  player->model = model;

  player->mesh_shadow = emu::cptr<MeshShadow>(l.shadow);
  shadow_mesh_init(player->mesh_shadow.get(), model, texture, limit - 1);
  player->sequence = emu::cptr<SequencePlayer>(l.sequences);
  for (uint32_t i = 0; i < players; ++i)
    seq_init(emu::to_ptr<SequencePlayer>(l.sequences + i * kSequencePlayerBytes));
  player->cloth = {};
  if (grid_bytes > 0) {
    player->cloth = emu::cptr<ClothSet>(l.cloth);
    cloth_setup(player->cloth.get(), l.cloth + kClothBlockBytes, model, 0, uint8_t(type),
                uint8_t(variant));
  }
  player->point_chains = {};
  if (chain_bytes > 0) {
    player->point_chains = emu::cptr<PointChain>(l.chain);
    pchain_setup(player->point_chains.get(), align16(l.chain + kPointChainBlockBytes), model, 0,
                 uint8_t(type), uint8_t(variant));
  }
  if (ShadowRecord* s = player->shadow_records.get()) shadow_set_mode(s, kShadowJoints);
  if (players == 2) {
    if (const uint32_t face = seqreg_find_ssq(0, uint8_t(type), uint8_t(variant)))
      seq_bind(emu::to_ptr<SequencePlayer>(l.sequences + kSequencePlayerBytes), face, model);
  }
  player->jiggle = {};
  if (jiggle_bytes) jiggle_setup(player->jiggle, l.jiggle, model, 0, uint8_t(type));

  pl_state_reset(player);
  b->lockon_target = {};
  b->lockon_previous = {};
  pl_target_record_clear(player);
  pl_cam_hold_reset(player);
  if (MotionController* c = player->motion_links.motion.get())
    for (float& w : c->root_step) w = 0.0f;
  b->palette_data[0] = b->palette_data[1] = 0;

  switch (type) {
    case 1:
      pl01_init(player);
      break;
    case 2:
      pl02_init(player);
      break;
    case 3:
      pl03_init(player);
      break;
    default:
      pl00_init(player);
      break;
  }
  if (!pl_weapon_equip(player, charge_rank)) return 0;
  pl_weapon_change_request(player, weapon_kind, weapon_level);
  return pl_state_save(player, type) ? 1 : 0;
}
