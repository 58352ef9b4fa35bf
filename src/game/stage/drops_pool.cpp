// The screen-drop pool: a free stack and a live array of record addresses over 512 records, laid
// out once per area in resident memory.
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/drops.h"
#include "game/stage/drops_internal.h"

namespace {
uint32_t g_pool = 0;  // console address of the DropPool, 0 before the first set-up

DropPool* pool() { return emu::to_ptr<DropPool>(g_pool); }
}  // namespace

DropPool* drops_pool() { return pool(); }

bool drops_pool_setup() {
  auto* p = static_cast<DropPool*>(sys_resident_alloc(sizeof(DropPool)));
  if (p == nullptr || !emu::mem_range_ok(emu::to_addr(p), sizeof(DropPool))) {
    g_pool = 0;
    return false;
  }
  g_pool = emu::to_addr(p);
  for (uint32_t i = 0; i < kScreenDropMax; ++i) {
    p->free_stack[i] = emu::to_addr(&p->records[i]);
    p->live[i] = 0;
  }
  p->free_count = kScreenDropMax;
  p->live_count = 0;
  return true;
}

void drops_pool_forget() { g_pool = 0; }

ScreenDrop* scrfx_drop_add(float x, float y, float size) {
  DropPool* p = pool();
  if (p == nullptr || p->free_count == 0 || p->live_count >= kScreenDropMax) return nullptr;
  auto* d = emu::to_ptr<ScreenDrop>(p->free_stack[--p->free_count]);
  p->live[p->live_count++] = emu::to_addr(d);
  d->x = x;
  d->y = y;
  d->size = size;
  return d;
}

void scrfx_drops_reset() {
  DropPool* p = pool();
  if (p == nullptr) return;
  while (p->live_count != 0 && p->free_count < kScreenDropMax)
    p->free_stack[p->free_count++] = p->live[--p->live_count];
  p->live_count = 0;
}

uint32_t scrfx_drop_count() {
  const DropPool* p = pool();
  return p != nullptr ? p->live_count : 0;
}
