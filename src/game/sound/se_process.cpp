// Each request of the frame in queue order: an update re-aims its voices; a start walks its
// entry's chain, picks a variant and voices, and starts them.
#include "base/rand.h"
#include "class/c_system.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"

namespace {

constexpr uint8_t kChainEnd = 255;
constexpr uint32_t kVariantPairs = 7;
constexpr uint32_t kSearchBankFrom = 8;
constexpr uint32_t kNoSearchKind = 0x0a;
constexpr uint32_t kNeverSearchGroup = 0x06;
constexpr uint32_t kLastVoice = kSeVoices - 1;
// The one exception to consecutive voices: an entry from voice 23 keeps to it.
constexpr uint32_t kLoneVoice = 23;

struct Table {
  const uint8_t* base = nullptr;
  uint32_t entries = 0;
  const uint8_t* entry(uint32_t n) const { return n < entries ? base + n * kSeEntryBytes : nullptr; }
};

Table table_of(const SoundManager& m, const SeRequest& q) {
  Table t;
  if (q.entry_table == 0) return t;
  const uint32_t size = m.banks[q.bank].entry_table_size;
  const uint32_t entries = size / kSeEntryBytes;
  if (!emu::mem_range_ok(q.entry_table, uint64_t(entries) * kSeEntryBytes)) return t;
  t.base = emu::to_ptr<const uint8_t>(q.entry_table);
  t.entries = entries;
  return t;
}

bool guard_holds(const SoundManager& m, uint32_t id) {
  for (const SeVoiceRecord& r : m.voices)
    if (r.id == id) return r.guard != 0;
  return false;
}

// The entry number to play in place of n, by the variant roll.
uint32_t variant_of(const Table& t, uint32_t n) {
  const uint8_t* e = t.entry(n);
  if (e[12] == 0) return n;
  const uint32_t roll = (frand_step(g_System.fast_random[0]) >> 8) % 100;
  const uint8_t* v = t.entry(e[12]);
  if (v == nullptr) return n;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kVariantPairs; ++i) {
    sum += v[3 + 2 * i] * 10u;
    if (sum > roll) return v[2 + 2 * i];
  }
  return n;
}

bool searches(const SeRequest& q) {
  if (((q.id >> 16) & 0xff) == kNeverSearchGroup) return false;
  return q.bank >= kSearchBankFrom && ((q.id >> 8) & 0xff) != kNoSearchKind;
}

// The first free dynamic voice of the entry's search mode, or -1.
int32_t free_dynamic_voice(SoundManager& m, const uint8_t* e) {
  const uint32_t mode = (e[4] >> 5) & 3;
  const uint32_t first = mode == 1 ? kSeVoicesPerCore : 0;
  const uint32_t last = mode == 0 ? kSeVoicesPerCore : kSeVoices;
  for (uint32_t v = first; v < last; ++v) {
    const uint32_t core = v / kSeVoicesPerCore, bit = 1u << (v % kSeVoicesPerCore);
    SeVoiceRecord& r = m.voices[v];
    if (!(m.dynamic_mask[core] & bit) || r.busy) continue;
    r.id = r.param = 0;
    return int32_t(v);
  }
  return -1;
}

enum class Pick { Voice, NextEntry, Drop };

// The voice search by stride: free first, then a lower priority, then (when allowed) the same.
Pick search_voice(const SoundManager& m, const uint8_t* e, uint32_t* v) {
  const uint8_t p = e[3] & 0x7f;
  const bool same_ok = e[3] & 0x80;
  for (int pass = 0; pass < (same_ok ? 3 : 2); ++pass) {
    for (uint32_t k = 0; k < m.candidates; ++k) {
      const uint32_t c = *v + k * m.stride;
      if (c > kLastVoice) return Pick::Drop;
      const SeVoiceRecord& r = m.voices[c];
      const bool fits = pass == 0 ? !r.busy : pass == 1 ? r.priority < p : r.priority == p;
      if (fits) {
        *v = c;
        return Pick::Voice;
      }
    }
  }
  return Pick::NextEntry;
}

// Plays one entry of the chain; Drop ends the whole request.
Pick play_entry(SoundManager& m, SeRequest& q, const uint8_t* e) {
  uint32_t v;
  if (e[8] & 0x08) {
    const int32_t found = free_dynamic_voice(m, e);
    if (found < 0) return Pick::NextEntry;
    v = uint32_t(found);
  } else {
    v = (e[4] & 0x1f) + (e[4] & 0x20 ? kSeVoicesPerCore : 0);
  }
  if (q.flags & kSeVoiceOffset) v += uint32_t(int32_t(q.option));
  if (v > kLastVoice) return Pick::Drop;
  const uint8_t p = e[3] & 0x7f;
  if (searches(q)) {
    const Pick pick = search_voice(m, e, &v);
    if (pick != Pick::Voice) return pick;
  } else {
    const SeVoiceRecord& r = m.voices[v];
    if (r.busy && (r.priority > p || (r.priority == p && !(e[3] & 0x80)))) return Pick::NextEntry;
  }
  const uint32_t count = v == kLoneVoice ? 1 : (e[8] & 7) + 1;
  for (uint32_t i = 0; i < count && v + i <= kLastVoice; ++i) se_voice_start(m, q, e, v + i, i, p);
  return Pick::Voice;
}

void start(SoundManager& m, SeRequest& q) {
  const Table t = table_of(m, q);
  if (t.base == nullptr) return;
  uint32_t n = q.id >> 24;
  if (t.entry(n) == nullptr) return;
  if (!(q.flags & kSeVoiceOffset) && guard_holds(m, q.id)) return;
  // A chain ends after as many entries as the table holds, so a cycle cannot hang the frame.
  for (uint32_t walked = 0; walked < t.entries; ++walked) {
    const uint8_t* chained = t.entry(n);
    if (chained == nullptr) return;
    const uint8_t* e = t.entry(variant_of(t, n));
    if (e != nullptr && play_entry(m, q, e) == Pick::Drop) return;
    if (chained[14] == kChainEnd) return;
    n = chained[14];
  }
}

}  // namespace

void se_process_requests() {
  SoundManager& m = sound_manager();
  for (uint32_t i = 0; i < m.request_count; ++i) {
    SeRequest& q = m.requests[i];
    if (!q.is_new) continue;
    q.is_new = 0;
    if (q.flags & kSeUpdate)
      se_voice_update(m, q);
    else
      start(m, q);
  }
  for (uint32_t i = 0; i < m.request_count; ++i) {
    m.block.header[6] |= m.requests[i].key_mask[0] & 0xffffff;
    m.block.header[7] |= m.requests[i].key_mask[1] & 0xffffff;
  }
}
