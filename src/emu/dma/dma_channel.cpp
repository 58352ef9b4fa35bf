#include "emu/dma/dma_channel.h"

#include <cstdio>

#include "diag/dbg_output.h"
#include "emu/gif/gif.h"
#include "emu/gs/render_manager.h"
#include "emu/memory/console_loads.h"
#include "emu/vif/vif1.h"

namespace {

constexpr const char* kModule = "emu";
// Our own sites: a runaway (cyclic) chain, and a tag outside console memory.
constexpr int kLineRunawayChain = 2460;
constexpr int kLineTagOutsideMemory = 2461;
constexpr int kLineRecvOutsideMemory = 2462;

EmuDmaChannel g_channels[kEmuDmaChannelCount];

struct EmuDmaCallStack {
  uint32_t depth = 0;
  uint32_t addresses[kEmuDmaCallStackSize] = {};
};
EmuDmaCallStack g_calls;

// The tag at addr, or false when its 16 bytes are not in console memory.
bool read_tag(uint32_t addr, DmaTag& tag) {
  if (EmuReadableBytes(addr, 16) < 16) {
    DbgReportOnce(kModule, kLineTagOutsideMemory);
    return false;
  }
  tag.lo = EmuLoad64(addr);
  tag.hi = EmuLoad64(addr + 8);
  return true;
}

const void* host(uint32_t addr) {
  return addr && EmuReadableBytes(addr, 1) ? static_cast<const void*>(EmuBytes(addr)) : nullptr;
}

uint32_t next_tag(uint32_t at, const DmaTag& tag) {
  const uint32_t after = at + 16, after_data = at + 16 + tag.qwc() * 16;
  switch (tag.id()) {
    case DmaTagId::Refe:
    case DmaTagId::Ref:
      return after;
    case DmaTagId::Cnt:
      return after_data;
    case DmaTagId::Next:
      return EmuDmaResolveAddress(tag.addr());
    case DmaTagId::Refs:
    case DmaTagId::End:
      return 0;
    case DmaTagId::Call:
      if (g_calls.depth >= 3) DbgReportOnce(kModule, 2347);
      // Deeper than the stack holds, the return address is dropped: the ret that should take
      // it returns to an outer call instead.
      if (g_calls.depth < kEmuDmaCallStackSize) g_calls.addresses[g_calls.depth++] = after_data;
      return EmuDmaResolveAddress(tag.addr());
    case DmaTagId::Ret:
      if (g_calls.depth == 0) {
        // The console's controller ends the transfer here.
        DbgReportOnce(kModule, 2354);
        return 0;
      }
      return g_calls.addresses[--g_calls.depth];
  }
  return 0;
}

// The debug dump stops after this many tags: a chain running through empty memory reads as
// refe tags one after the other.
constexpr uint32_t kDumpMaxTags = 4096;

// Walks a chain from first; step(at, tag) handles each tag before the next one is taken.
template <typename Step>
void walk_chain(uint32_t first, uint32_t max_tags, Step step) {
  uint32_t at = first;
  uint32_t tags = 0;
  DmaTag tag;
  while (at != 0) {
    if (++tags > max_tags) {
      if (max_tags == kEmuDmaMaxTags) DbgReportOnce(kModule, kLineRunawayChain);
      return;
    }
    if (!read_tag(at, tag)) return;
    step(at, tag);
    at = next_tag(at, tag);
  }
}

void run_vif1_chain(EmuDmaChannel* channel, bool tte) {
  bool dumped = false;
  const uint32_t first = EmuDmaResolveAddress(channel->tadr.value);
  walk_chain(first, kEmuDmaMaxTags, [&](uint32_t at, const DmaTag& tag) {
    const uint32_t words = tag.qwc() * 4;
    switch (tag.id()) {
      case DmaTagId::Cnt:
      case DmaTagId::Next:
      case DmaTagId::Call:
      case DmaTagId::Ret:
      case DmaTagId::End:
        if (tte) {
          EmuVif1Process(at + 8, words + 2, 0, 0);
        } else {
          EmuVif1Process(at + 16, words, 0, 0);
        }
        break;
      case DmaTagId::Ref:
        if (tte) {
          EmuVif1Process(at + 8, 2, EmuDmaResolveAddress(tag.addr()), words);
        } else {
          DbgReportOnce(kModule, 2393);
        }
        break;
      case DmaTagId::Refe:
      case DmaTagId::Refs: {
        DbgPrintf("level = %d\n", g_render_manager ? int(g_render_manager->lists.list_number) : 0);
        // One dump per transfer: every refe of a run would dump the whole chain again. The
        // dump uses the call stack, so the walk's own is kept aside meanwhile.
        if (!dumped) {
          dumped = true;
          const EmuDmaCallStack kept = g_calls;
          EmuDmaDumpChain(first);
          g_calls = kept;
        }
        DbgReportOnce(kModule, 2401);
        break;
      }
    }
  });
}

void run_gif_chain(EmuDmaChannel* channel, bool tte) {
  const uint32_t first = EmuDmaResolveAddress(channel->tadr.value);
  walk_chain(first, kEmuDmaMaxTags, [tte](uint32_t at, const DmaTag& tag) {
    if (tag.id() == DmaTagId::Refe || tag.id() == DmaTagId::Refs) {
      DbgReportOnce(kModule, 2436);
      return;
    }
    EmuGifProcess(tte ? at + 8 : at + 16, tag.qwc());
  });
}

}  // namespace

uint32_t EmuDmaResolveAddress(uint32_t address) {
  return (address >> 31) ? emu::scratch_address(address) : address;
}

EmuDmaChannel* EmuGetDmaChannel(int index) {
  if (index < 0 || index >= kEmuDmaChannelCount) return nullptr;
  return &g_channels[index];
}

void EmuDmaWriteChcr(EmuDmaChannel* channel, uint32_t value) {
  if (!channel) return;
  channel->chcr.value = value;
  if (channel >= g_channels && channel < g_channels + kEmuDmaChannelCount)
    EmuDmaRunChannel(channel, int(channel - g_channels));
}

uint32_t EmuDmaReadChcr(const EmuDmaChannel* channel) { return channel ? channel->chcr.value : 0; }

void EmuDmaRecvNormal(EmuDmaChannel* channel, uint32_t address, uint32_t quadwords) {
  if (!channel) return;
  // A scratch-pad address (0x7xxxxxxx) stays in the scratch pad: the console keeps its offset
  // with the SPR bit, which here is the pad's own address.
  if ((address >> 28) == 7) address = emu::scratch_address(address);
  if (!emu::mem_range_ok(EmuDmaResolveAddress(address), uint64_t(quadwords & 0xffff) * 16)) {
    DbgReportOnce(kModule, kLineRecvOutsideMemory);
    return;
  }
  channel->madr.value = address;
  channel->qwc.value = quadwords;
  EmuDmaWriteChcr(channel, (channel->chcr.value & ~(kChcrDir | kChcrModMask)) | kChcrStr);
}

void EmuDmaRunChannel(EmuDmaChannel* channel, int index) {
  g_calls.depth = 0;
  if (index != kEmuDmaVif1 && index != kEmuDmaGif) {
    DbgPrintf("DMA Error ch = %d\n", index);
    return;
  }
  const DmaChcr chcr{channel->chcr.value};
  const uint32_t qwc = channel->qwc.value & 0xffff;
  switch (chcr.mod()) {
    case 0:
      if (index == kEmuDmaVif1) {
        EmuVif1Process(EmuDmaResolveAddress(channel->madr.value), qwc * 4, 0, 0);
      } else {
        EmuGifProcess(EmuDmaResolveAddress(channel->madr.value), qwc);
      }
      break;
    case 1:
      if (index == kEmuDmaVif1) {
        run_vif1_chain(channel, chcr.tte());
      } else {
        run_gif_chain(channel, chcr.tte());
      }
      break;
    default:
      DbgReportOnce(kModule, 2452);
      break;
  }
}

uint32_t EmuDmaNextTag(uint32_t tag) {
  DmaTag t;
  if (!read_tag(tag, t)) return 0;
  return next_tag(tag, t);
}

void EmuDmaDumpChain(uint32_t first) {
  g_calls.depth = 0;
  walk_chain(first, kDumpMaxTags, [](uint32_t at, const DmaTag& tag) {
    DbgPrintf("Dma Chan qwc:%d id:%x (%p) next:%p\n", tag.qwc(), unsigned(tag.id()), host(at),
              host(EmuDmaResolveAddress(tag.addr())));
    if ((tag.id() == DmaTagId::Refe || tag.id() == DmaTagId::Ret) && tag.qwc() != 0)
      DbgReportOnce(kModule, 2496);
    if (tag.id() == DmaTagId::Refs && tag.qwc() != 0) DbgReportOnce(kModule, 2477);
  });
}

std::string DmaTag::describe() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "DMATAG qwc:%u pce:%u id:%u irq:%d addr:%08x", qwc(), pce(),
                unsigned(id()), irq(), addr());
  return buf;
}
