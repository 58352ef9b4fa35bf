// The effect pool: the routine table, creation and killing, categories and the per-area build.
#include <cstring>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_internal.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

constexpr int kLinePoolMemory = 20;
constexpr int kLineRoutinesFull = 21;
constexpr uint32_t kRoutineCapacity = 512;
constexpr uint32_t kLeastPool = 1024;
constexpr uint32_t kEnabledAtBuild = 4;
constexpr float kDrawRangeAtBuild = 5000.0f;
constexpr uint16_t kPrerollStepsAtBuild = 60;
constexpr uint32_t kGlowColourAtStart = 0x70c07299;

EffectHooks g_hooks;
// Instances and the family table hold indices into this array instead of pointers. Slot 0 stays
// null, which leaves 511 usable ids.
EffectRoutine g_routines[kRoutineCapacity] = {nullptr};
uint32_t g_routine_count = 1;  // id 0 is no routine

EffectInstance* pool_alloc(uint32_t count) {
  const uint64_t bytes = uint64_t(count) * sizeof(EffectInstance);
  // Rounds up to a 16-byte boundary, 0x1001 to 0x1010. The sum is done in 64 bits so that a large
  // pool cannot wrap past the end-of-memory test, which comes before anything is allocated.
  const uint64_t start = (uint64_t(g_System.resident_top) + 15) & ~uint64_t(15);
  if (!emu::mem_range_ok(uint32_t(start), bytes) || start + bytes > emu::kMainSize) return nullptr;
  return static_cast<EffectInstance*>(sys_resident_alloc(uint32_t(bytes)));
}

void append_active(EffectManager& m, EffectInstance* e) {
  e->prev = m.active_tail;
  e->next = nullptr;
  if (m.active_tail)
    m.active_tail->next = e;
  else
    m.active_head = e;
  m.active_tail = e;
}

}  // namespace

void effect_set_hooks(const EffectHooks& hooks) { g_hooks = hooks; }
const EffectHooks& effect_hooks() { return g_hooks; }

// The same routine gets the same id each time, so repeated calls use no further slots. A full
// table is reported once and gives 0, which resolves to no routine.
uint32_t effect_routine_id(EffectRoutine routine) {
  if (!routine) return 0;
  for (uint32_t i = 1; i < g_routine_count; ++i)
    if (g_routines[i] == routine) return i;
  if (g_routine_count == kRoutineCapacity) {
    DbgReportOnce("effect", kLineRoutinesFull);
    return 0;
  }
  g_routines[g_routine_count] = routine;
  return g_routine_count++;
}

EffectRoutine effect_routine(uint32_t id) {
  return id < g_routine_count ? g_routines[id] : nullptr;
}

void effect_noop_update(EffectInstance*) {}

// Moves the head of the free list to the tail of the active list and starts it on frame list 0.
// Returns null when the data is not registered or no instance is free.
EffectInstance* effect_create(EffectId id, uint32_t category) {
  EffectManager& m = g_EffectManager;
  const EffectDataRecord* r = effect_data_find(uint16_t(id));
  if (!r || !m.free_head) return nullptr;
  EffectInstance* e = m.free_head.get();
  m.free_head = e->next;
  if (m.free_head)
    m.free_head->prev = nullptr;
  else
    m.free_tail = nullptr;
  append_active(m, e);
  e->id = id;
  e->category = category;
  // Clears from flags to the end of the structure. The links, id and category set above must
  // therefore lie before flags, and the fields filled in below have to be written after this.
  std::memset(&e->flags, 0, sizeof(EffectInstance) - offsetof(EffectInstance, flags));
  e->texture = r->texture;
  e->data = r->data;
  uint32_t list0;
  std::memcpy(&list0, r->data.get() + offsetof(EffectBlobHead, frame_list0), 4);
  // The offset counts words, hence the factor 4. Registration has already checked that list 0 has
  // a whole record inside the data.
  e->frame = emu::cptr<EffectFrameRecord>(r->data.addr + 4 * list0);
  e->frames_left = e->frame->duration;
  const uint8_t family = uint8_t(id >> 16);
  // Id 0x0E0B0502 belongs to family 0x0B. A family beyond the table gets a routine that does
  // nothing.
  e->update = family < kEffectFamilies ? m.families[family] : effect_routine_id(effect_noop_update);
  return e;
}

// Returns the instance that followed in the active list, so a caller can kill while walking.
EffectInstance* effect_kill(EffectInstance* e) {
  EffectManager& m = g_EffectManager;
  // The instance owns this heap buffer. It must be freed here, because the clearing in
  // effect_create would lose its address.
  if (e->buffer) {
    heap_free(game_heap(), emu::to_ptr<void>(e->buffer));
    e->buffer = 0;
  }
  EffectInstance* next = e->next.get();
  if (e->prev)
    e->prev->next = e->next;
  else
    m.active_head = e->next;
  if (e->next)
    e->next->prev = e->prev;
  else
    m.active_tail = e->prev;
  // Freed instances go to the tail while creation takes from the head, so a slot is reused after
  // those already free.
  e->prev = m.free_tail;
  if (m.free_tail)
    m.free_tail->next = e;
  else
    m.free_head = e;
  m.free_tail = e;
  e->next = nullptr;
  e->update = 0;
  return next;
}

void effect_kill_mask(uint32_t mask) {
  EffectManager& m = g_EffectManager;
  if (m.instance_count == 0) return;
  // Recorded even when no instance matches, and kept until the next frame reset or pool build.
  m.killed_categories |= mask;
  for (EffectInstance* e = m.active_head.get(); e;)
    e = (e->category & mask) ? effect_kill(e) : e->next.get();
}

void effect_end_category(uint32_t category) {
  // The hook runs before the kill, and also when the pool is empty.
  if (g_hooks.end_parts) g_hooks.end_parts(category);
  effect_kill_mask(category);
}

void effect_pool_count_clear() {
  EffectManager& m = g_EffectManager;
  m.instance_count = 0;
  // Drops both lists without visiting the instances. The pool address stays, but with a count of 0
  // effect_pool_holds refuses every address.
  m.active_head = m.active_tail = m.free_head = m.free_tail = nullptr;
}

bool effect_pool_holds(uint32_t address) {
  const EffectManager& m = g_EffectManager;
  if (!m.pool || address < m.pool.addr) return false;
  const uint32_t offset = address - m.pool.addr;
  // The address must be the exact start of an instance; one pointing into its middle is refused.
  return offset % sizeof(EffectInstance) == 0 && offset / sizeof(EffectInstance) < m.instance_count;
}

void effect_pool_build(uint32_t count) {
  EffectManager& m = g_EffectManager;
  if (count < kLeastPool) count = kLeastPool;
  EffectInstance* pool = pool_alloc(count);
  if (!pool) {
    // No instances: every create answers null and category ends do nothing.
    DbgReportError("effect", kLinePoolMemory);
    count = 0;
  }
  m.instance_count = uint16_t(count);
  m.pool = pool;
  effect_area_data_drop();
  m.active_head = m.active_tail = nullptr;
  m.free_head = m.free_tail = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    EffectInstance* e = pool + i;
    // Threads the whole pool into one free list in address order, with null at both ends.
    e->prev = i ? pool + i - 1 : nullptr;
    e->next = i + 1 < count ? pool + i + 1 : nullptr;
    e->update = 0;
  }
  if (count) {
    m.free_head = pool;
    m.free_tail = pool + count - 1;
  }
  m.hidden_categories = 0;
  m.killed_categories = 0;
  // Effects of category 4 keep running in restricted passes from the start.
  m.update_enabled = kEnabledAtBuild;
  m.conditions = 0;
  m.placed_effects = 0;
  m.layer_switch = 0;
  m.descriptions = nullptr;
  m.descriptions_size = 0;
  m.description_sub = nullptr;
  m.update_passes = 0;
  m.base_velocity = Vec4{0, 0, 0, 0};
  m.base_acceleration = Vec4{0, 0, 0, 0};
  m.draw_range = kDrawRangeAtBuild;
  m.preroll_steps = kPrerollStepsAtBuild;
}

uint32_t effect_pool_size_for(uint16_t area) {
  static constexpr uint16_t k2048[] = {0x035, 0x070, 0x071, 0x111, 0x305,
                                       0x700, 0x701, 0x801, 0x802};
  static constexpr uint16_t k1536[] = {0x050, 0x053, 0x059, 0x110, 0x500, 0x503, 0x602, 0x713,
                                       0x807, 0x904, 0x907, 0x909, 0x914, 0x917, 0x923, 0xC0D,
                                       0xD05, 0xD08, 0xD0B, 0xE00, 0xE01, 0xE02};
  static constexpr uint16_t k1280[] = {0x201, 0x208, 0x911};
  // The mask alone would also accept 0x1B00, so the upper bound limits this to 0xB00-0xBFF.
  if ((area & 0xf00) == 0xb00 && area <= 0xbff) return 2048;
  for (uint16_t a : k2048)
    if (a == area) return 2048;
  for (uint16_t a : k1536)
    if (a == area) return 1536;
  for (uint16_t a : k1280)
    if (a == area) return 1280;
  return 1024;
}

void effect_area_start() {
  EffectManager& m = g_EffectManager;
  effect_pool_build(effect_pool_size_for(area_current_code()));
  const uint32_t glow = kGlowColourAtStart;
  m.work = EffectFamilyWork{};
  // Written after the work is reset, which would otherwise wipe it.
  m.work.glow_colour = glow;
}

void effect_custom_setup(EffectInstance* e, const EffectCustomSetup& setup) {
  // Lets a caller pass on the result of effect_create untested.
  if (!e) return;
  // Flags are added to those already set, while the update routine is replaced. Position z and w
  // are left alone.
  e->flags |= uint16_t(setup.flags);
  e->update = effect_routine_id(setup.update);
  e->position.x = float(setup.x);
  e->position.y = float(setup.y);
  std::memcpy(e->parameters, setup.size, sizeof setup.size);
  // The two draw words occupy parameter bytes 4-7 and 8-11, after the size.
  std::memcpy(e->parameters + 4, &setup.draw_a, 4);
  std::memcpy(e->parameters + 8, &setup.draw_b, 4);
}
