// The effect-set chunk (type 43): an area's post-effect modules, in the current format (16
// records of 512 bytes) or one of the older ones converted on loading.
#include <cstring>
#include <vector>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/screenfx/screenfx_services.h"

namespace {
constexpr const char* kModule = "c_screfc";
constexpr uint32_t kHeaderBytes = 12;
constexpr uint8_t kFirstVersion = 128;
constexpr uint32_t kSlotBytes = kScreenEffectSlots * sizeof(ScreenEffectModule);  // 8192
constexpr uint32_t kScratchBytes = 16 * 1024;
constexpr uint32_t kMaxPass = 16;
// Version 128: 248 parameter bytes of each slot, 1000 bytes apart from data offset 8.
constexpr uint32_t kV128At = 8, kV128Stride = 1000, kV128Bytes = 248;
// Versions 129-131: the first 512 bytes of each 976-byte record.
constexpr uint32_t kV129Stride = 976;

constexpr uint32_t kEdgeDetectAlphaAt = 40, kLightGlareBoxAt = 96, kLightGlarePhaseAt = 128;

uint32_t read_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void from_v128(ScreenEffectList* l, const uint8_t* scratch) {
  for (uint32_t i = 0; i < kScreenEffectSlots; ++i) {
    std::memcpy(l->slots[i].params, scratch + kV128At + kV128Stride * i, kV128Bytes);
    l->slots[i].enable = 1;
  }
}

void from_v129(ScreenEffectList* l, const uint8_t* scratch) {
  for (uint32_t i = 0; i < kScreenEffectSlots; ++i)
    std::memcpy(&l->slots[i], scratch + kV129Stride * i, sizeof(ScreenEffectModule));
}

void fix_v131(ScreenEffectList* l) {
  for (ScreenEffectModule& m : l->slots) {
    if (m.kind == kScreenEffectLightGlare && m.at<uint32_t>(kLightGlareBoxAt) == 0)
      m.put<uint32_t>(kLightGlareBoxAt, 16);
    if (m.kind == kScreenEffectEdgeDetect) {
      m.bytes()[kEdgeDetectAlphaAt] = 0x80;
      m.put<uint32_t>(16, 1);
      m.put<uint32_t>(20, 1);
      m.put<uint32_t>(28, 0);
    }
    m.checksum = 0;
  }
}

void fix_v132(ScreenEffectList* l) {
  for (ScreenEffectModule& m : l->slots) {
    if (m.kind != kScreenEffectColorCorrection) continue;
    m.put<uint32_t>(140, 0x80808080);
    m.put<uint32_t>(144, 0x80808080);
    m.put<uint16_t>(148, 0x8080);
  }
}

// What each kind's drawing counts on after a load: its word count and, for some kinds, flags.
struct LoadedKind {
  uint16_t words;
  int32_t flags;  // -1: the data's flags stay
};
constexpr LoadedKind kLoaded[kScreenEffectKinds] = {
    {0, -1},   {13, 0x6c0}, {7, -1}, {4, -1},    {16, 0x20},   {33, 0x20}, {5, 0},
    {28, 0},   {21, 0},     {16, 0}, {14, -1},   {29, -1},     {7, 0x20},  {27, -1},
    {103, -1}, {16, 0},     {34, 0}, {19, 0x20}, {24, 0x1000}, {43, 0},
};

void settle_slot(ScreenEffectModule& m) {
  m.checksum = 0;
  m.cache = 0;
  m.word_count = 0;
  if (m.kind >= kScreenEffectKinds) {
    // A kind the program does not know has no name and no drawing: the slot is switched off.
    DbgPrintf("module = %u\n", unsigned(m.kind));
    DbgReportOnce(kModule, __LINE__);
    m.enable = 0;
    return;
  }
  if (m.kind > kScreenEffectBase) DbgPrintf("module = %s\n", ScreenEffectKindNames[m.kind]);
  const LoadedKind& k = kLoaded[m.kind];
  m.word_count = k.words;
  if (k.flags >= 0) m.flags = uint16_t(k.flags);
  if (m.kind == kScreenEffectLightGlare) m.put<float>(kLightGlarePhaseAt, 0.0f);
  if (m.kind == kScreenEffectProceduralMist) {
    for (uint32_t at : {192u, 196u, 200u}) m.put<float>(at, 0.0f);
    m.put<float>(204, 0.5f);
  }
  if (m.kind != 0 && m.pass > kMaxPass) {
    // There are 17 passes, one per ordering-table layer 0-16.
    DbgReportOnce(kModule, __LINE__);
    m.enable = 0;
  }
}
}  // namespace

void screfc_load_set(uint32_t data, uint32_t size) {
  ScreenEffectList* l = screfc_list();
  if (!l) return;
  screfc_cache_release_all();
  const uint8_t* chunk = emu::to_ptr<uint8_t>(data);
  if (!chunk || size < 1) return;
  const uint8_t version = chunk[0];
  if (version < kFirstVersion) return;
  if (size < kHeaderBytes) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  const uint64_t offset = read_u32(chunk + 4), bytes = read_u32(chunk + 8);
  const bool converted = version <= 131;
  if (offset + bytes > size || bytes > (converted ? kScratchBytes : kSlotBytes)) {
    // The module data must lie in the chunk and fit where they are copied to.
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  const uint8_t* src = chunk + offset;
  if (converted) {
    std::vector<uint8_t> scratch(kScratchBytes, 0);
    std::memcpy(scratch.data(), src, bytes);
    if (version == 128) {
      from_v128(l, scratch.data());
    } else {
      from_v129(l, scratch.data());
      if (version == 131) {
        fix_v131(l);
      } else if (ScreenEffectModule* m = screfc_find_module(kScreenEffectEdgeAntialiase, nullptr)) {
        screfc_module_init(m, kScreenEffectEdgeAntialiase);
      }
    }
  } else {
    std::memcpy(l->slots, src, bytes);
    if (version == 132) fix_v132(l);
  }
  for (ScreenEffectModule& m : l->slots) settle_slot(m);
  l->glare_clamp_reported = 0;
}
