// The sequence registry: two lists of nodes by three key bytes. Area nodes come from a pool of
// 16 that an area change empties; resident nodes from the game heap, never given back.
#include <cstring>

#include "base/heap.h"
#include "class/c_sequence.h"
#include "class/c_sequence_internal.h"
#include "diag/dbg_output.h"

namespace {

// While this is null, resident adds fail and are reported as a full heap.
HeapAllocator* g_heap = nullptr;

constexpr uint32_t kRegistryMagic = 0x53455131;

// Carved on first use; carved again when console memory was cleared since (the record lost its
// mark), as tests do between cases.
SequenceRegistry* registry() {
  static SequenceRegistry* r = nullptr;
  if (r == nullptr || r->magic != kRegistryMagic) {
    r = emu::console_static<SequenceRegistry>(1);
    SequenceNode* pool = emu::console_static<SequenceNode>(kSeqAreaNodes);
    // Clearing r makes the next call try the carving again.
    if (r == nullptr || pool == nullptr) return r = nullptr;
    r->pool = emu::to_addr(pool);
    r->magic = kRegistryMagic;
  }
  return r;
}

SequenceNode* node(uint32_t addr) { return emu::to_ptr<SequenceNode>(addr); }

// The first key byte decides where the node lives: nonzero takes it from the heap as resident,
// zero from the area pool.
void add(uint32_t list, uint32_t data, uint8_t k0, uint8_t k1, uint8_t k2) {
  SequenceRegistry* r = registry();
  if (r == nullptr) return;
  SequenceNode* n = nullptr;
  if (k0 != 0) {
    n = g_heap ? static_cast<SequenceNode*>(heap_alloc(g_heap, sizeof(SequenceNode), 16)) : nullptr;
  } else if (r->pool_count < kSeqAreaNodes && r->pool != 0) {
    n = node(r->pool) + r->pool_count++;
  }
  if (n == nullptr) {
    DbgReportOnce(kSeqModule, k0 != 0 ? kLineSeqHeapFull : kLineSeqPoolFull);
    return;
  }
  n->data = data;
  n->key[0] = k0;
  n->key[1] = k1;
  n->key[2] = k2;
  // New nodes go in front, so a later add with the same keys is found before the earlier one.
  n->next = r->head[list];
  r->head[list] = emu::to_addr(n);
}

bool has_letters(uint32_t data, const char* letters) {
  if (data == 0 || !emu::mem_range_ok(data, 3)) return false;
  return std::memcmp(emu::to_ptr<uint8_t>(data), letters, 3) == 0;
}

// Compares only the first compared key bytes. A node whose keys match but whose data has other
// letters is passed over, so 'SSQ' and 'FCE' data can share keys in list 0. Null letters accept
// any data.
uint32_t find(uint32_t list, const uint8_t* key, uint32_t compared, const char* letters) {
  SequenceRegistry* r = registry();
  if (r == nullptr) return 0;
  for (uint32_t a = r->head[list]; a != 0; a = node(a)->next) {
    const SequenceNode* n = node(a);
    if (std::memcmp(n->key, key, compared) != 0) continue;
    if (letters == nullptr || has_letters(n->data, letters)) return n->data;
  }
  return 0;
}

// Unlinks every node for which resident (k0 != 0) equals the given value.
void drop(bool resident) {
  SequenceRegistry* r = registry();
  if (r == nullptr) return;
  for (uint32_t& head : r->head) {
    // link points at the word that leads to the current node, so the head and later nodes unlink
    // the same way. After a removal it stays put, because that word now names the next node to
    // test.
    uint32_t* link = &head;
    while (*link != 0) {
      SequenceNode* n = node(*link);
      if ((n->key[0] != 0) == resident)
        *link = n->next;
      else
        link = &n->next;
    }
  }
}

}  // namespace

bool seq_has_letters(uint32_t data, const char* letters) { return has_letters(data, letters); }

void seqreg_init() {
  SequenceRegistry* r = registry();
  if (r == nullptr) return;
  r->head[0] = r->head[1] = 0;
  r->pool_count = 0;
}

void seqreg_set_heap(HeapAllocator* heap) { g_heap = heap; }

void seqreg_add_sequence(uint32_t data, uint8_t k0, uint8_t k1, uint8_t k2) {
  add(0, data, k0, k1, k2);
}

void seqreg_add_param(uint32_t data, uint8_t k0, uint8_t k1, uint8_t k2) {
  add(1, data, k0, k1, k2);
}

uint32_t seqreg_find_ssq(uint8_t k0, uint8_t k1, uint8_t k2) {
  const uint8_t key[3] = {k0, k1, k2};
  return find(0, key, 3, kSeqLettersSsq);
}

uint32_t seqreg_find_fce(uint8_t k0, uint8_t k1, uint8_t k2) {
  const uint8_t key[3] = {k0, k1, k2};
  return find(0, key, 3, kSeqLettersFce);
}

uint32_t seqreg_find_param(uint8_t k0, uint8_t k1) {
  // The third byte is filler, as only two are compared.
  const uint8_t key[3] = {k0, k1, 0};
  return find(1, key, 2, nullptr);
}

void seqreg_drop_resident() { drop(true); }

void seqreg_drop_area() {
  // Pool nodes are the ones with a zero first key. They must leave both lists before their slots
  // are handed out again, or a new add would overwrite a node that is still linked.
  drop(false);
  if (SequenceRegistry* r = registry()) r->pool_count = 0;
}
