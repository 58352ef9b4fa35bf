/*
 * Defines the services under their real names, so that the resource code calls these doubles and a
 * test can read which chunk went where. A call goes through log into one shared list of strings,
 * which the tests compare by name or as a whole. Some doubles also keep state that the resource
 * code depends on: the bank load steps and the event block counts. Simple queries such as
 * pl_area_listed give a fixed answer without an entry, so a comparison of the whole log need not
 * list them.
 */
#include "owner_doubles.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "class/c_model.h"
#include "class/c_sequence.h"
#include "class/c_settle.h"
#include "class/c_system.h"
#include "game/area_control/area_file_hooks.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/loader/link_file.h"
#include "game/menu/menu_services.h"
#include "game/object/object_services.h"
#include "game/player/player_data.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_services.h"
#include "game/trigger/triggers.h"

namespace owners {

// One list for the whole program, created on first use. Nothing here empties it, so a test clears
// it before the calls that it wants to compare.
std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

// The opening bracket is part of the match, so a name that only begins another one does not find
// it: event_add does not match event_add_e_block(...). The entries are copies in call order.
std::vector<std::string> named(const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& c : calls())
    if (c.compare(0, name.size() + 1, name + "(") == 0) out.push_back(c);
  return out;
}

std::vector<std::vector<uint32_t>>& freeze_at_e_block() {
  static std::vector<std::vector<uint32_t>> seen;
  return seen;
}

}  // namespace owners

namespace {

// Writes the arguments in hex without prefix or spaces: bg_push with 0x1000 and 0x30 becomes
// bg_push(1000,30). The longest piece is a comma, eight digits and the end mark, which fits the
// buffer.
void log(const char* name, std::initializer_list<uint32_t> args) {
  std::string s = std::string(name) + "(";
  bool first = true;
  for (uint32_t a : args) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%x", first ? "" : ",", a);
    s += buf;
    first = false;
  }
  owners::calls().push_back(s + ")");
}

const uint8_t kOverride[1] = {0x42};

}  // namespace

void seqreg_add_sequence(uint32_t d, uint8_t a, uint8_t b, uint8_t c) {
  log("seqreg_add_sequence", {d, a, b, c});
}
void seqreg_add_param(uint32_t d, uint8_t a, uint8_t b, uint8_t c) {
  log("seqreg_add_param", {d, a, b, c});
}
void settle_store_add(uint32_t d, uint32_t s, uint8_t a, uint8_t b, uint8_t c) {
  log("settle_store_add", {d, s, a, b, c});
}
uint8_t pl_variant_of(int32_t c) { return c == 1 ? 2 : 1; }
const uint8_t* enemy_override_select(int32_t k) {
  log("enemy_override_select", {uint32_t(k)});
  return kOverride;
}
const uint8_t* enemy_override_selected() { return kOverride; }
void collision_world_reset() { log("collision_world_reset", {}); }
void collision_data_load(uint32_t d, uint32_t s) { log("collision_data_load", {d, s}); }
void area_zone_table_set(uint32_t d) { log("area_zone_table_set", {d}); }
// Returning the end tells the caller that the model used the whole of its chunk.
uint32_t scr_model_build(int32_t slot, uint32_t d, uint32_t t, uint32_t end) {
  log("scr_model_build", {uint32_t(slot), d, t, end});
  return end;
}
uint32_t scr_slot_next() { return 0; }
void cam_register_chunk(uint32_t d, uint32_t s) { log("cam_register_chunk", {d, s}); }
void light_manager_clear() { log("light_manager_clear", {}); }
void light_set_load(uint32_t d, uint32_t n) { log("light_set_load", {d, n}); }
int32_t bg_push(uint32_t d, uint32_t s) {
  log("bg_push", {d, s});
  return 0;
}
void area_load_hook(AreaState*, uint16_t* file) {
  // A null file pointer is logged as ffffffff, which no 16-bit file number can equal.
  log("area_load_hook", {file ? *file : 0xffffffffu});
}
bool pl_area_listed() { return true; }
bool pl_area_listed_alt() { return false; }
int32_t anim_texture_load(uint32_t d, uint32_t size, uint32_t id, uint8_t a, uint8_t b) {
  log("anim_texture_load", {d, size, id, a, b});
  return 0;
}
// The size is left out of the log here and in the other doubles with an unnamed last parameter, so
// expected strings for them hold the address alone.
void effect_register_descriptions(uint32_t d, uint32_t) {
  log("effect_register_descriptions", {d});
}
void effect_register_data(uint32_t d, uint8_t a, uint8_t b, uint32_t s) {
  log("effect_register_data", {d, a, b, s});
}
void se_ambient_set(uint32_t d, uint32_t) { log("se_ambient_set", {d}); }
void snd_area_settings_load(uint32_t d, uint32_t) { log("snd_area_settings_load", {d}); }
namespace {
// A bank's load steps, then 0: two under way; a dynamic bank's body is refused at its second.
std::vector<int32_t> g_bank_steps;
}  // namespace
int32_t se_bank_transfer(const ResourceChunkHeader* h, uint32_t d, int32_t dyn) {
  log("se_bank_transfer", {h->type, d, uint32_t(dyn)});
  // Each transfer replaces whatever steps an earlier bank left, so loads do not affect one
  // another.
  g_bank_steps = dyn ? std::vector<int32_t>{1, -1} : std::vector<int32_t>{1, 1};
  return 8;
}
// Hands out one step per call and 0 once they are used up, so an ordinary bank answers 1, 1, 0 and
// a dynamic one 1, -1.
int32_t se_bank_load() {
  if (g_bank_steps.empty()) return 0;
  const int32_t step = g_bank_steps.front();
  g_bank_steps.erase(g_bank_steps.begin());
  return step;
}
void snd_driver_wait() { log("snd_driver_wait", {}); }
void svld_data_add(uint32_t d, uint32_t s) { log("svld_data_add", {d, s}); }
void ingame_menu_bind_data(uint32_t d, uint32_t s) { log("ingame_menu_bind_data", {d, s}); }
void moji_set_message_bank(uint32_t d, uint32_t) { log("moji_set_message_bank", {d}); }
void moji_push_message_bank(uint32_t d, uint32_t) { log("moji_push_message_bank", {d}); }
void moji_set_secondary_bank(uint32_t d, uint32_t) { log("moji_set_secondary_bank", {d}); }
void enemy_set_register(uint32_t d, uint32_t s) { log("enemy_set_register", {d, s}); }
bool zone_nav_register(uint32_t d, uint32_t s) {
  log("zone_nav_register", {d, s});
  return true;
}
void screfc_load_set(uint32_t d, uint32_t s) { log("screfc_load_set", {d, s}); }
void event_add_e_block(uint32_t d, uint32_t s) {
  log("event_add_e_block", {d, s});
  // The freeze words are copied at this moment because the load gives its pause bits back before
  // the test can look at them.
  owners::freeze_at_e_block().emplace_back(std::begin(g_System.freeze), std::end(g_System.freeze));
  // The double must count the blocks it receives: the mask tests keep two chunks of four and still
  // expect a count of 4, the skipped ones being counted by the resource code.
  ++progress().e_block_count;
}
void event_add_t_block(uint32_t d, uint32_t s) {
  log("event_add_t_block", {d, s});
  ++progress().t_block_count;
}
TriggerNode* trigger_list_register(TriggerList*, uint32_t r) {
  log("trigger_list_register", {r});
  return nullptr;
}
