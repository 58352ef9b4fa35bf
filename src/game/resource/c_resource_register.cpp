// Registration: each entry goes by its type to the module that owns it.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "class/c_settle.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"
#include "game/object/area_zone.h"
#include "game/object/object_services.h"
#include "game/player/player_data.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_internal.h"
#include "game/resource/c_resource_textures.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_services.h"
#include "game/trigger/triggers.h"

namespace {

// An ambient list (type 35) or sound settings chunk (41, 47) too short to be read in place:
// handed on as none (reported once).
constexpr int kResLineShortAmbientList = 2485;
constexpr int kResLineShortSoundSettings = 2486;

bool japanese() { return g_System.language_code == 1; }

// A sound bank: transfer it and let the driver finish before the chunk's memory is reused.
void bank_transfer(const ResourceChunkHeader* h, uint32_t data, int32_t dynamic) {
  se_bank_transfer(h, data, dynamic);
  while (se_bank_load() == 1) snd_driver_wait();
}

bool texture_set_type(uint8_t type) {
  return type == 128 || type == 144 || type == 195 || (type >= 137 && type <= 143 && type != 141);
}

void slot(ResSlot s, uint32_t data) { g_Resource.slots[s] = data; }

// A font page (texture kind 10) goes to the text system by its page kind; page kind 0 is none.
constexpr uint8_t kTextureKindFont = 10;
void font_page(const ResourceChunkHeader* h, uint32_t vram_area) {
  if (h->id[0] != kTextureKindFont || h->id[1] == 0) return;
  moji_set_font_page(vram_find_texture(vram_area, chunk_id(*h)), h->id[1]);
}

void stage_model(uint32_t data, uint32_t size, bool present) {
  const uint32_t slot_index = scr_slot_next();
  uint32_t texture = res_find_texture(1, slot_index * 256 + 13);
  if (present) {
    model_chunk_unrelocate(data);
    res_report_once(kResLineStageModelPresent);
  }
  if (!model_chunk_check(data, size)) return;
  // A refused model (a third in one area) keeps neither the stage on nor the resident memory.
  uint32_t end = scr_model_build(int32_t(slot_index), data, texture, data + size);
  if (end == 0) return;
  if (slot_index == 0) g_System.state_a &= ~0x80000000u;
  sys_set_resident_top(end);
}

}  // namespace

void res_rewind(int area, uint32_t address) {
  ResourceManager& r = g_Resource;
  switch (area) {
    case 0:
    case 1:
      r.cursor01 = address;
      break;
    case 2:
      r.cursor2 = address;
      break;
    case 3:
      r.cursor3 = address;
      break;
    case 4:
      sys_set_resident_top(address);
      break;
    case 5:
      r.cursor5 = address;
      break;
    case 6:
      r.cursor6 = address;
      break;
    default:
      break;
  }
}

void res_register_chunk(uint32_t value, ResourceChunkHeader* h, int area) {
  if (h == nullptr) return;
  const uint32_t data = value & ~kLoaderSkipBit;
  const bool present = (value & kLoaderSkipBit) != 0;
  const uint32_t size = h->size;
  const uint8_t b1 = h->id[0], b2 = h->id[1], b3 = h->id[2];
  const uint8_t p0 = uint8_t(h->param), p1 = uint8_t(h->param >> 8);
  bool rewind = false;
  // A texture set is read by its own counts and offsets: one that reaches outside its chunk
  // is not registered at all.
  if (texture_set_type(h->type) && data != 0 &&
      !res_texture_set_sound(emu::to_ptr<uint8_t>(data), size, h->type)) {
    DbgReportError("c_resource", kResLineBadTextureSet);
    if (h->type == 144) g_Resource.object_context = 0;
    if (h->type == 128 || h->type == 144 || h->type == 195) res_rewind(area, data);
    return;
  }
  switch (h->type) {
    case 3:
      rewind = true;
      break;
    case 7:
      svld_data_add(data, size);
      break;
    case 8:
      ingame_menu_bind_data(data, size);
      break;
    case 24:
      stage_model(data, size, present);
      break;
    case 25:
      slot(kSlot25, data);
      cam_register_chunk(data, size);
      break;
    case 26:
      light_manager_clear();
      light_set_load(data, size);
      break;
    case 27:
      slot(kSlot27, data);
      collision_world_reset();
      collision_data_load(data, size);
      break;
    case 28:
      slot(kSlot28, data);
      event_add_e_block(data, size);
      break;
    case 29:
      trigger_conditions_set(&g_MapTriggers, data, size);
      break;
    case 30:
      slot(kSlot30, data);
      moji_set_message_bank(data, size);
      break;
    case 31:
      slot(kSlot31, data);
      if (size < kAreaZoneTableBytes) {
        // The queries read all 32 zones in place: a short table would be read past its end.
        DbgReportOnce("c_resource", kResLineShortZoneTable);
        area_zone_table_set(0);
      } else {
        area_zone_table_set(data);
      }
      break;
    case 32:
      slot(kSlot32, data);
      break;
    case 33:
      slot(kSlot33, data);
      break;
    case 36:
      // The routes read the block in place: one that fails its check counts as none.
      slot(kSlot36, zone_nav_register(data, size) ? data : 0);
      break;
    case 34:
      effect_register_descriptions(data, size);
      break;
    case 35:
      // The ambient list and the settings are read in place: a short chunk counts as none.
      if (size < kSeAmbientChunkBytes) DbgReportOnce("c_resource", kResLineShortAmbientList);
      se_ambient_set(size < kSeAmbientChunkBytes ? 0 : data, size);
      break;
    case 37:
      slot(kSlot37, data);
      event_add_t_block(data, size);
      break;
    case 38:
    case 45:
    case 46: {
      uint8_t d = game_difficulty;
      bool mine = h->type == 38 ? d == 1 : h->type == 45 ? d == 0 : d >= 2;
      if (mine) enemy_set_register(data, size);
      rewind = true;
      break;
    }
    case 39:
      bg_push(data, size);
      break;
    case 40:
      moji_set_secondary_bank(data, size);
      rewind = true;
      break;
    case 41:
    case 47:
      if ((h->type == 47) == japanese()) {
        if (size < kSndSettingsChunkBytes) DbgReportOnce("c_resource", kResLineShortSoundSettings);
        snd_area_settings_load(size < kSndSettingsChunkBytes ? 0 : data, size);
      }
      rewind = true;
      break;
    case 42:
    case 156:
      slot(kSlot30, data);
      moji_push_message_bank(data, size);
      break;
    case 43:
      screfc_load_set(data, size);
      break;
    case 128:
      res_register_texture_set(data, h, area);
      if (data) font_page(h, res_texture_vram_area(area, h));
      rewind = true;
      break;
    case 133:
    case 134:
    case 135:
    case 136:
      motion_bank_register(data, size);
      res_register_asset(data, h, area);
      break;
    case 129:
    case 197:
      res_register_asset(data, h, area);
      break;
    case 130:
      effect_register_data(data, b2, b3, size);
      rewind = true;
      break;
    case 131:
      if (!japanese()) bank_transfer(h, data, 0);
      rewind = true;
      break;
    case 132:
    case 192:
      if (present) model_chunk_unrelocate(data);
      if (model_chunk_check(data, size)) res_register_asset(data, h, area);
      break;
    case 137:
    case 138:
    case 139:
    case 140:
    case 142:
    case 143:
      res_register_group_set(data, h);
      // The group sets' VRAM areas 2-7 are the ones area 1's look-up searches.
      if (data) font_page(h, 1);
      break;
    case 141:
    case 147:
      seqreg_add_sequence(data, b1, b2, b3);
      break;
    case 144:
      res_costume_upload(data, h, area);
      rewind = true;
      break;
    case 145:
      seqreg_add_param(data, b1, b2, b3);
      break;
    case 146:
      if (area == 2 && b3 < 2) pl_data_table[b3] = data;
      break;
    case 148: {
      const uint8_t* record = enemy_override_selected();
      if (record != nullptr && b2 == record[0]) rewind = true;
      break;
    }
    case 149:
      if (settle_chunk_check(data, size, b1, b2, b3)) settle_store_add(data, size, b1, b2, b3);
      break;
    case 158:
    case 159:
      if (h->type == 159 || japanese()) bank_transfer(h, data, 0);
      rewind = true;
      break;
    case 193:
      anim_texture_load(data, size, chunk_id(*h), p0, p1);
      break;
    case 194:
      if (!japanese()) bank_transfer(h, data, p0 != 0);
      rewind = true;
      break;
    case 195:
      if (area != 4 || (p0 == 1 && p1 == 2 ? pl_area_listed_alt() : pl_area_listed()))
        res_register_companion_set(data, h, area);
      rewind = true;
      break;
    case 196:
      if (area != 4 || (p0 == 1 && p1 == 2 ? pl_area_listed_alt() : pl_area_listed()))
        effect_register_data(data, b2, b3, size);
      rewind = true;
      break;
    case 198:
      if (area != 4 || p0 == 1) {
        motion_bank_register(data, size);
        res_register_asset(data, h, area);
      }
      break;
    case 199:
      if (japanese()) bank_transfer(h, data, p0 != 0);
      rewind = true;
      break;
    default:
      break;
  }
  if (rewind) res_rewind(area, data);
}
