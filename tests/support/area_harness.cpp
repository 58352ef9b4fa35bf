#include "area_harness.h"
#include "test_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "class/c_asset.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/area_control/area_control.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/flow_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/loader/loader.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_slot.h"
#include "game/state/game_state.h"
#include "game/trigger/triggers.h"
#include "program_startup.h"

namespace areatest {

namespace {
std::vector<std::array<uint8_t, 3>> g_assets;
bool g_stage_models = false;
bool g_stage_models_late = false;

void stage_models_fill(bool filled) {
  const StageSlotTable t = stage_slots();
  if (!t.slots || !t.count) return;
  for (uint32_t i = 0; i < kStageSlotCount; ++i) {
    t.slots[i].model = 0;
    if (!filled) continue;
    std::memset(t.slots[i].storage, 0, kStageModelStorageBytes);
    StageModel* m = scr_model_construct(t.slots[i].storage);
    m->base.visible_groups = 0xff;
    t.slots[i].model = emu::to_addr(m);
  }
  *t.count = filled ? kStageSlotCount : 0;
}

std::vector<std::array<uint8_t, 2>> g_effect_data;
std::vector<std::function<void()>> g_load_work;

// An effect blob: its head with kEffectDataLists frame lists, each one looping record.
void effect_data_register(uint8_t bank, uint8_t entry) {
  constexpr uint32_t lists = kEffectDataLists;
  constexpr uint32_t words = 2 + lists + 2 * lists;
  static uint32_t* blob = nullptr;
  static uint32_t generation = ~0u;
  if (!blob || generation != emu::console_static_generation()) {
    blob = static_cast<uint32_t*>(emu::console_static_bytes(words * 4, 16));
    generation = emu::console_static_generation();
    blob[0] = 0;
    blob[1] = 2 + lists;
    for (uint32_t n = 0; n < lists; ++n) {
      const uint32_t at = 2 + lists + 2 * n;
      blob[2 + n] = at;
      blob[at] = 0x00010000u | n;  // image n for one frame
      blob[at + 1] = 0x10010000u;  // then back one record
    }
  }
  effect_register_data(emu::to_addr(blob), bank, entry, words * 4);
}

// The effect-data store as a test found it: the start-up registers the game-long banks 0-7,
// which a test may overwrite with data of its own or empty; each test starts from them again.
struct EffectStoreCopy {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(sizeof(EffectStores));
  emu::cptr<uint8_t> persistent, area;
  uint8_t persistent_records = 0, area_records = 0;
  bool held = false;
};
EffectStoreCopy g_store;

void effect_store_keep() {
  EffectStores* s = effect_stores();
  g_store.held = s != nullptr;
  if (!s) return;
  std::memcpy(g_store.bytes.data(), s, sizeof(EffectStores));
  const EffectManager& m = g_EffectManager;
  g_store.persistent = m.persistent_cursor;
  g_store.area = m.area_cursor;
  g_store.persistent_records = m.persistent_records;
  g_store.area_records = m.area_records;
}

void effect_store_put_back() {
  EffectStores* s = effect_stores();
  if (!g_store.held || !s) return;
  std::memcpy(s, g_store.bytes.data(), sizeof(EffectStores));
  EffectManager& m = g_EffectManager;
  m.persistent_cursor = g_store.persistent;
  m.area_cursor = g_store.area;
  m.persistent_records = g_store.persistent_records;
  m.area_records = g_store.area_records;
  g_store.held = false;
}

// The pause sources as a test found them: a pick-up or message that a trigger started during
// the load holds the world until it ends, which no later test should inherit.
std::array<uint32_t, kPauseSourceCount> g_pauses{};
// The played character as a test found it: character() changes it for the test alone, and an
// event actor search that starts at the player's slot must not find a character a test left.
uint8_t g_character = 0;

void pauses_keep() {
  for (uint32_t s = 0; s < kPauseSourceCount; ++s) g_pauses[s] = pause_source(s);
}

void pauses_put_back() {
  for (uint32_t s = 0; s < kPauseSourceCount; ++s) {
    pause_source_clear(s, ~g_pauses[s]);
    pause_source_set(s, g_pauses[s]);
  }
}

void clear_objects() {
  for (uint8_t cls : {uint8_t(5), uint8_t(6)}) obj_end_class(cls);
  obj_remove_marked_all();
}
}  // namespace

void AreaHarness::SetUp() {
  ASSERT_TRUE(test::program_startup().started);
  effect_store_keep();
  pauses_keep();
  g_character = game_player().kind;
  // Both generators as the system's initialisation seeds them: a test's draws must not depend
  // on what the tests before it drew.
  sys_random_setup();
  DbgReportOnceForgetAll();
  clear_objects();
  trigger_list_register(&g_MapTriggers, 0);
  g_AreaState = AreaState{};
  sound_manager().request_count = 0;
  ProgressRecord& p = progress();
  p.script_status = 0;
  p.event_frame = 0;
}

void AreaHarness::TearDown() {
  g_assets.clear();
  if (g_stage_models || g_stage_models_late) stage_models_fill(false);
  g_stage_models = g_stage_models_late = false;
  g_effect_data.clear();
  g_load_work.clear();
  clear_objects();
  trigger_list_register(&g_MapTriggers, 0);
  controllers_install(0, 0);
  effect_store_put_back();
  pauses_put_back();
  game_player().kind = g_character;
}

void AreaHarness::stage_object_set(uint8_t cls, uint8_t kind, uint8_t sub) {
  g_assets.push_back({cls, kind, sub});
}

void AreaHarness::stage_models() { g_stage_models = true; }

void AreaHarness::stage_models_after_load() {
  stage_models_fill(true);
  g_stage_models_late = true;
}

bool AreaHarness::stage_group_shown(uint32_t slot, uint32_t group) {
  const StageModel* m = scr_slot_model(slot);
  return m && ((m->base.visible_groups >> group) & 1);
}

void AreaHarness::effect_data(uint8_t bank, uint8_t entry) {
  g_effect_data.push_back({bank, entry});
}

void AreaHarness::while_loading(std::function<void()> work) {
  g_load_work.push_back(std::move(work));
}

void AreaHarness::enter(uint16_t area, uint8_t door) {
  g_AreaState.area = area;
  g_AreaState.door = door;
}
void AreaHarness::emset(uint8_t n) { g_AreaState.emset = n; }
void AreaHarness::flag(uint32_t n, bool set) { set ? game_flag_set(n) : game_flag_clear(n); }
void AreaHarness::character(uint8_t c) { game_player().kind = c; }
void AreaHarness::item(int32_t kind, int32_t count) {
  item_count_set(kind, game_player().kind, count);
}

void AreaHarness::take_sounds() {
  SoundManager& m = sound_manager();
  for (uint32_t i = 0; i < m.request_count; ++i) {
    const SeRequest& r = m.requests[i];
    sounds.push_back(SoundRow{frames_, r.id, r.param, r.flags, r.position, r.cut_off});
  }
  m.request_count = 0;
}

namespace {

// The game task's area load, run in a slot of its own while the program's tasks are held: the
// trigger hooks may wait for the loader a frame at a time. Once the load has dropped the last
// area's sets, the sets the area file would bring are added (without models).
void area_load_task(void*) {
  bool sets_added = false;
  while (game_record().state == kGameStateAreaLoad) {
    if (!sets_added && game_record().step >= 2) {
      for (const auto& a : g_assets) asset_new(a[0], a[1], a[2], 0);
      if (g_stage_models) stage_models_fill(true);
      // Banks 0-7 live for the game and must come before the area's.
      for (const auto& d : g_effect_data)
        if (d[0] <= kEffectSlotBank) effect_data_register(d[0], d[1]);
      for (const auto& d : g_effect_data)
        if (d[0] > kEffectSlotBank) effect_data_register(d[0], d[1]);
      for (const auto& work : g_load_work) work();
      sets_added = true;
    }
    game_area_load();
    if (game_record().state == kGameStateAreaLoad) task_sleep(1);
  }
}

}  // namespace

void AreaHarness::load() {
  sounds.clear();
  frames_ = 0;
  sound_manager().request_count = 0;
  GameRecord& r = game_record();
  r.state = kGameStateAreaLoad;
  r.step = 0;
  r.sub_step = 0;
  int free_slot = -1;
  bool held[kTaskSlots] = {};
  for (int s = 0; s < kTaskSlots; ++s) {
    TaskSlot& slot = g_TaskManager.slots[s];
    if (slot.state == kTaskFree) {
      if (free_slot < 0) free_slot = s;
    } else if (!(slot.state & kTaskPaused)) {
      task_pause(s);
      held[s] = true;
    }
  }
  ASSERT_GE(free_slot, 0);
  queued_files.clear();
  task_start(free_slot, area_load_task);
  for (int f = 0; f < 600 && g_TaskManager.slots[free_slot].state != kTaskFree; ++f) {
    // The loader only takes requests off the queue's head: what lies past the entries left
    // from the last frame was added by this one.
    const int32_t left = g_Loader.queue_count;
    task_dispatch();
    for (int32_t q = left; q < g_Loader.queue_count; ++q)
      queued_files.push_back(g_Loader.queue[q].file_id);
    for (int i = 0; i < 64 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
  }
  for (int s = 0; s < kTaskSlots; ++s)
    if (held[s]) task_resume(s);
  ASSERT_EQ(r.state, kGameStateInArea) << "the area load did not finish";
  take_sounds();
}

void AreaHarness::frame(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    ++frames_;
    area_frame(&g_AreaState);
    take_sounds();
  }
}

void AreaHarness::event_to(uint16_t last, uint8_t status) {
  ProgressRecord& p = progress();
  p.script_status = 1;
  for (uint16_t f = 1; f <= last; ++f) {
    p.event_frame = f;
    controllers_run();
  }
  if (status) {
    p.script_status = status;
    controllers_run();
  }
}

namespace {

// The area's stage objects of classes 5 and 6 in the manager's order. Classes 5 and 6 may share
// one list of the manager: each list is walked once. A character's own accessories (the hero's,
// made with him) are not the area's.
std::vector<const GameObject*> area_stage_objects() {
  std::vector<const GameObject*> out;
  std::vector<int32_t> walked;
  for (uint8_t cls : {uint8_t(5), uint8_t(6)}) {
    const int32_t list = obj_list_of(cls);
    if (std::find(walked.begin(), walked.end(), list) != walked.end()) continue;
    walked.push_back(list);
    for (GameObject* o = obj_first(cls); o; o = obj_next()) {
      const GameObject* owner = o->owner.get();
      if (owner && (owner->class_id == 0 || owner->class_id == 1)) continue;
      if (o->class_id == 5 || o->class_id == 6) out.push_back(o);
    }
  }
  return out;
}

}  // namespace

std::vector<ObjectRow> AreaHarness::objects() const {
  std::vector<ObjectRow> out;
  for (const GameObject* o : area_stage_objects())
    out.push_back(ObjectRow{o->class_id, o->kind, o->sub, o->number, o->position});
  return out;
}

std::vector<TriggerRow> AreaHarness::triggers() const {
  std::vector<TriggerRow> out;
  for (const TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get()) {
    const TriggerRecord* r = n->record.get();
    if (!r) continue;
    out.push_back(TriggerRow{r->type, r->param[0], r->param[1], r->condition, r->accept});
  }
  return out;
}

std::vector<std::array<uint16_t, 6>> AreaHarness::object_keys() const {
  std::vector<std::array<uint16_t, 6>> out;
  for (const GameObject* o : area_stage_objects()) {
    std::array<uint16_t, 6> keys{};
    const auto* a = static_cast<const ActorObject*>(o);
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = a->trigger_keys[i];
    out.push_back(keys);
  }
  return out;
}

uint32_t AreaHarness::effect_count(uint32_t id) const {
  uint32_t n = 0;
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == id) ++n;
  return n;
}

EventActorWithPart event_actor_with_part(uint32_t slot, uint8_t cls, uint8_t kind,
                                         uint8_t part_kind, uint32_t parts) {
  const uint32_t bytes =
      sizeof(GameObject) + sizeof(PartObject) + sizeof(Model) + parts * sizeof(ModelPart);
  auto* block = static_cast<uint8_t*>(emu::console_static_bytes(bytes, 16));
  std::memset(block, 0, bytes);
  EventActorWithPart a{};
  a.actor = reinterpret_cast<GameObject*>(block);
  a.part = reinterpret_cast<PartObject*>(block + sizeof(GameObject));
  a.model = reinterpret_cast<Model*>(block + sizeof(GameObject) + sizeof(PartObject));
  a.parts =
      reinterpret_cast<ModelPart*>(block + sizeof(GameObject) + sizeof(PartObject) + sizeof(Model));
  a.actor->class_id = cls;
  a.actor->kind = kind;
  a.actor->children[0] = a.part;
  a.part->alive = 1;
  a.part->class_id = 4;
  a.part->kind = part_kind;
  a.part->model = a.model;
  a.model->part_count = uint16_t(parts);
  a.model->parts = emu::to_addr(a.parts);
  for (uint32_t i = 0; i < parts; ++i) a.parts[i].flags = kPartHidden;
  progress().actor_slots[slot] = emu::to_addr(a.actor);
  return a;
}

void event_actor_give_joints(const EventActorWithPart& a, uint32_t joints) {
  a.actor->model = test::test_model(1, joints);
  const uint32_t parts = a.model->part_count;
  const uint32_t part_list = a.model->parts;
  *a.model = *test::test_model(0, 1);
  a.model->part_count = uint16_t(parts);
  a.model->parts = part_list;
  a.part->owner = a.actor;
}

int event_actor_part_bone(const EventActorWithPart& a) {
  return test::joint_hung_on(a.model, 0, a.actor->model.get());
}

Vec4 AreaHarness::player_position() const { return game_player().position; }
uint16_t AreaHarness::player_yaw() const { return game_player().angles.y; }

}  // namespace areatest
