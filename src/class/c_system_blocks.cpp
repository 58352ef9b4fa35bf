#include "base/heap.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_task.h"

SystemObject g_System;
SysStaticBlocks g_SysBlocks;

bool sys_static_blocks_init() {
  // The packet area and the system heap are one block: the heap directly follows the arenas.
  void* area = emu::console_static_bytes(kPacketAreaSize + kSystemHeapSize, 16);
  void* stacks = emu::console_static_bytes(uint64_t(kTaskStackSize) * kTaskStackCount, 16);
  void* prefetch = emu::console_static_bytes(kPrefetchAreaSize, 16);
  auto* ot = emu::console_static<SysOrderingTables>(1);
  auto* heap = emu::console_static<HeapAllocator>(1);
  auto* buckets = emu::console_static<uint32_t>(kPrimMainBuckets * 2 + 3 * kPrimSmallBuckets * 2);
  // The GS packets the DMA walk reads by address: both draw environments per buffer and the
  // start-up packet.
  void* gs_packets = emu::console_static_bytes(
      16 * (2 * kDrawEnvFullQwords + 2 * kDrawEnvShortQwords + kGsInitQwords), 16);
  if (!area || !stacks || !prefetch || !ot || !heap || !buckets || !gs_packets) return false;
  g_SysBlocks.packet_area = emu::to_addr(area);
  g_SysBlocks.system_heap_buffer = g_SysBlocks.packet_area + kPacketAreaSize;
  g_SysBlocks.task_stacks = emu::to_addr(stacks);
  g_SysBlocks.prefetch_area = emu::to_addr(prefetch);
  // Each task slot's console stack, where its local console records (ConsoleLocal) live.
  for (int slot = 0; slot < kTaskSlots && slot < kTaskStackCount; ++slot)
    task_set_stack(slot, g_SysBlocks.task_stacks + uint32_t(slot) * kTaskStackSize, kTaskStackSize);
  g_System.ot = ot;
  g_System.system_heap = heap;
  g_System.main_buckets = emu::to_addr(buckets);
  for (uint32_t i = 0; i < 3; ++i)
    g_System.small_buckets[i] =
        g_System.main_buckets + (kPrimMainBuckets * 2 + i * kPrimSmallBuckets * 2) * 4;
  const uint32_t gs = emu::to_addr(gs_packets);
  for (uint32_t i = 0; i < 2; ++i) {
    g_System.draw_env_full[i] = gs + 16 * kDrawEnvFullQwords * i;
    g_System.draw_env_short[i] = gs + 16 * (2 * kDrawEnvFullQwords + kDrawEnvShortQwords * i);
  }
  g_System.gs_init_packet = gs + 16 * (2 * kDrawEnvFullQwords + 2 * kDrawEnvShortQwords);
  prim_lists_init();
  return true;
}
