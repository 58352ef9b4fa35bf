#include "base/heap.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_task.h"

namespace {
// The models' variant table (17 entries, 16-byte multiple).
constexpr uint32_t kModelVariantSlots = 20;
}  // namespace

SystemObject g_System;
SysStaticBlocks g_SysBlocks;

bool sys_static_blocks_init() {
  // The packet area and the system heap are one block: the heap directly follows the arenas.
  void* area = emu::console_static_bytes(kPacketAreaSize + kSystemHeapSize, 16);
  void* stacks = emu::console_static_bytes(uint64_t(kTaskStackSize) * kTaskStackCount, 16);
  auto* ot = emu::console_static<SysOrderingTables>(1);
  auto* heap = emu::console_static<HeapAllocator>(1);
  auto* buckets = emu::console_static<uint32_t>(kPrimMainBuckets * 2 + 3 * kPrimSmallBuckets * 2);
  auto* programs = emu::console_static<uint32_t>(kModelVariantSlots);
  auto* reset = emu::console_static<uint32_t>(16);
  if (!area || !stacks || !ot || !heap || !buckets || !programs || !reset) return false;
  g_SysBlocks.model_programs = emu::to_addr(programs);
  g_SysBlocks.state_reset = emu::to_addr(reset);
  prim_state_reset_init(reset);
  g_SysBlocks.packet_area = emu::to_addr(area);
  g_SysBlocks.system_heap_buffer = g_SysBlocks.packet_area + kPacketAreaSize;
  g_SysBlocks.task_stacks = emu::to_addr(stacks);
  // Each task slot's console stack, where its local console records (ConsoleLocal) live.
  for (int slot = 0; slot < kTaskSlots && slot < kTaskStackCount; ++slot)
    task_set_stack(slot, g_SysBlocks.task_stacks + uint32_t(slot) * kTaskStackSize, kTaskStackSize);
  g_System.ot = ot;
  g_System.system_heap = heap;
  g_System.main_buckets = emu::to_addr(buckets);
  for (uint32_t i = 0; i < 3; ++i)
    g_System.small_buckets[i] =
        g_System.main_buckets + (kPrimMainBuckets * 2 + i * kPrimSmallBuckets * 2) * 4;
  prim_lists_init();
  return true;
}
