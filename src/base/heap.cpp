#include "base/heap.h"

namespace {

HeapLinks* links_of(HeapBlock* b) { return &b->links; }
HeapBlock* block_of(HeapLinks* l) { return reinterpret_cast<HeapBlock*>(l); }
bool listed(const HeapBlock* b) { return bool(b->links.prev_free); }

// Console address of the first byte of b's free tail.
uint32_t tail_of(const HeapBlock* b) {
  return emu::to_addr(b) - b->gap + b->used_units * kHeapUnit;
}

void list_unlink(HeapLinks* e) {
  HeapLinks* prev = e->prev_free.get();
  HeapLinks* next = e->next_free.get();
  prev->next_free = next;
  if (next) next->prev_free = prev;
  e->next_free = nullptr;
  e->prev_free = nullptr;
}

// `to` takes `from`'s place in the free list.
void list_replace(HeapLinks* from, HeapLinks* to) {
  to->next_free = from->next_free;
  to->prev_free = from->prev_free;
  to->prev_free->next_free = to;
  if (to->next_free) to->next_free->prev_free = to;
  from->next_free = nullptr;
  from->prev_free = nullptr;
}

void list_insert_after(HeapLinks* at, HeapLinks* e) {
  e->next_free = at->next_free;
  e->prev_free = at;
  if (e->next_free) e->next_free->prev_free = e;
  at->next_free = e;
}

// The block whose data is p, or null when p is not a block start of this heap.
HeapBlock* block_at(const HeapAllocator* heap, void* p) {
  if (!heap || !p || !emu::is_console_ptr(p)) return nullptr;
  uint32_t data = emu::to_addr(p);
  uint32_t base = heap->first.addr;
  if (data < base + 32 || data - base >= heap->size || (data & 15) != 0) return nullptr;
  return emu::to_ptr<HeapBlock>(data - 32);
}

}  // namespace

void heap_init(HeapAllocator* heap, void* buffer, uint32_t size) {
  auto* first = static_cast<HeapBlock*>(buffer);
  heap->size = size;
  heap->first = first;
  heap->anchor = HeapLinks{};
  *first = HeapBlock{};
  first->used_units = kHeapHeaderUnits;
  first->free_units = size >= 32 ? (size - 32) / kHeapUnit : 0;
  if (first->free_units) list_insert_after(&heap->anchor, links_of(first));
}

void* heap_alloc(HeapAllocator* heap, uint32_t size, uint32_t align) {
  if (!heap || size == 0) return nullptr;
  if (align < kHeapUnit) align = kHeapUnit;
  if ((align & (align - 1)) != 0) return nullptr;
  // Header, data, alignment slack and rounding; sizes near 4 GB must not wrap into a small
  // count, so anything larger than the heap is refused outright.
  uint64_t units = (uint64_t(size) + align + 47) / kHeapUnit;
  if (units * kHeapUnit > heap->size) return nullptr;

  HeapBlock* b = nullptr;
  for (HeapLinks* e = heap->anchor.next_free.get(); e; e = e->next_free.get()) {
    if (block_of(e)->free_units >= units) {
      b = block_of(e);
      break;
    }
  }
  if (!b) return nullptr;

  uint32_t tail = tail_of(b);
  uint32_t n_addr = ((tail + 32 + align - 1) & ~(align - 1)) - 32;
  auto* n = emu::to_ptr<HeapBlock>(n_addr);
  *n = HeapBlock{};
  n->gap = n_addr - tail;
  n->links.next = b->links.next;
  if (n->links.next) n->links.next->links.prev = n;
  n->links.prev = b;
  b->links.next = n;
  n->used_units = uint32_t(units);
  n->free_units = b->free_units - uint32_t(units);
  b->free_units = 0;

  if (n->free_units)
    list_replace(links_of(b), links_of(n));
  else
    list_unlink(links_of(b));
  return emu::to_ptr<void>(n_addr + 32);
}

void heap_free(HeapAllocator* heap, void* p) {
  HeapBlock* b = block_at(heap, p);
  if (!b || !b->links.prev) return;  // the first block, or freed already
  HeapBlock* prev = b->links.prev.get();
  prev->free_units += b->used_units + b->free_units;
  prev->links.next = b->links.next;
  if (b->links.next) b->links.next->links.prev = prev;
  b->links.prev = nullptr;

  if (listed(prev)) {
    if (listed(b)) list_unlink(links_of(b));
  } else if (listed(b)) {
    list_replace(links_of(b), links_of(prev));
  } else {
    // Keep the list in address order: after the nearest listed block before prev.
    HeapBlock* q = prev->links.prev.get();
    while (q && !listed(q)) q = q->links.prev.get();
    list_insert_after(q ? links_of(q) : &heap->anchor, links_of(prev));
  }
}

void heap_trim(HeapAllocator* heap, void* p, uint32_t n) {
  HeapBlock* b = block_at(heap, p);
  uint32_t k = n / kHeapUnit;
  if (!b || !b->links.prev || k == 0) return;
  // The units in front of the data (gap and header) are not the block's to give: a trim that
  // reaches into them frees the block instead of leaving its header inside a free tail.
  uint32_t front = b->gap / kHeapUnit + kHeapHeaderUnits;
  if (k >= b->used_units || b->used_units - k <= front) {
    heap_free(heap, p);
    return;
  }
  b->used_units -= k;
  b->free_units += k;
}

uint32_t heap_largest_free(const HeapAllocator* heap) {
  if (!heap) return 0;
  uint32_t best = 0;
  for (const HeapBlock* b = heap->first.get(); b; b = b->links.next.get())
    if (b->free_units > best) best = b->free_units;
  return best * kHeapUnit;
}
