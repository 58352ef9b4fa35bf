#include "emu/dma/dma_channel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

// The memory region a walk last met an address in: a chain's tags mostly stay in one, and the
// blocks its ref tags name mostly in another, so a region is looked up again only for an
// address outside the last one.
class RegionWindow {
 public:
  // Whether [addr, addr + bytes) lies whole in one memory region.
  bool holds(uint32_t addr, uint64_t bytes) {
    if (addr != 0 && addr >= lo_ && uint64_t(addr) + bytes <= hi_) return true;
    const emu::MemRegion r = emu::mem_region_of(addr);
    if (addr == 0 || r == emu::MemRegion::Count) return false;
    const emu::MemRegionInfo& info = emu::region_info(r);
    lo_ = info.base;
    hi_ = uint64_t(info.base) + info.size;
    vu1_ = r == emu::MemRegion::Vu1;
    return uint64_t(addr) + bytes <= hi_;
  }
  // Whether the region last met is VU1 memory.
  bool vu1() const { return vu1_; }
  // One past the end of the region last met.
  uint64_t end() const { return hi_; }

 private:
  uint32_t lo_ = 1;
  uint64_t hi_ = 0;
  bool vu1_ = false;
};

// The tags of a walk, each read as read_tag reads it.
class TagWindow {
 public:
  bool read(uint32_t addr, DmaTag& tag) {
    if (!region_.holds(addr, 16)) return read_tag(addr, tag);  // reports
    tag.lo = EmuLoad64(addr);
    tag.hi = EmuLoad64(addr + 8);
    return true;
  }
  // Whether the last tag read lies in VU1 memory.
  bool vu1() const { return region_.vu1(); }
  // One past the end of the memory region the last tag read lies in.
  uint64_t end() const { return region_.end(); }

 private:
  RegionWindow region_;
};

const void* host(uint32_t addr) {
  return addr && EmuReadableBytes(addr, 1) ? static_cast<const void*>(EmuBytes(addr)) : nullptr;
}

// Inline: the walk takes every tag that ends a run through here.
[[gnu::always_inline]] inline uint32_t next_tag(uint32_t at, const DmaTag& tag) {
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

// Consecutive empty quadwords from addr, at most max: empty memory reads as refe tags with no
// data, each of which leads to the next quadword, so a chain that runs off its data walks them
// one after the other. They are counted in one pass instead of being walked, and untouched
// memory is counted without being read.
uint32_t empty_quadwords(uint32_t addr, uint32_t max) {
  return uint32_t(emu::mem_zero_bytes(addr, uint64_t(max) * 16) / 16);
}

// Where a walk stands: the next tag and the call stack. A walk that comes back to a place it
// has stood in repeats itself from there until the limit, as long as its tags stay as they are.
struct WalkPlace {
  uint32_t at = 0;
  EmuDmaCallStack calls;
  bool operator==(const WalkPlace& o) const {
    return at == o.at && calls.depth == o.calls.depth &&
           std::equal(calls.addresses, calls.addresses + calls.depth, o.calls.addresses);
  }
};

// Finds a walk going round in a cycle, at a cost of one comparison a tag: the place is kept at
// each power of two of tags walked, and the walk is cyclic when it comes back to the one kept
// (within two rounds of the cycle after entering it).
class CycleFinder {
 public:
  // in_vu1: the tag at at lies in VU1 memory.
  bool cyclic(uint32_t at, bool in_vu1) {
    // The transfer writes VU1 memory, so tags there may change as it goes: no conclusion from
    // here on. Switched off, the finder keeps nothing and matches nothing (at is never 0), so
    // that a tag outside VU1 memory costs the same tests either way.
    if (in_vu1) {
      kept_.at = 0;
      left_ = 0;
    }
    if (kept_.at == at && kept_ == WalkPlace{at, g_calls}) return true;
    if (--left_ == 0) {
      kept_ = WalkPlace{at, g_calls};
      span_ *= 2;
      left_ = span_;
    }
    return false;
  }
  // The tags that may be shown before the place is kept again, and the place kept: that many
  // tags, none of them at kept(), may be shown by pass(n) at once, which leaves the finder as
  // showing them one at a time would.
  uint64_t quiet() const { return left_ - 1; }
  uint32_t kept() const { return kept_.at; }
  void pass(uint64_t n) { left_ -= n; }

 private:
  WalkPlace kept_;
  uint64_t span_ = 1;
  uint64_t left_ = 1;  // tags until the place is kept again; 0 (wrapping) when switched off
};

// Walks a chain from first; step(at, tag, count, end) handles each tag before the next one is
// taken, end being one past the end of the memory region the tag lies in. A run of empty
// quadwords, identical refe tags, comes as one step with its count. cnt_step(at, tag, end)
// takes the place of step(at, tag, 1, end) for a cnt tag outside VU1 memory, and with RefsJoin
// for a ref tag too (both lead to the quadword after them and their data, a ref tag's data lying
// elsewhere). Within a run of such tags, cnt_run(at, end, max, stop) may take like tags from at,
// at most max and none at stop, as many cnt_steps would: it returns how many, at moved past them
// (0, at kept, for none). A walk that reaches the limit, or goes round in a cycle that would take
// it there, ends as runaway.
template <bool RefsJoin, typename Step, typename CntStep, typename CntRun>
void walk_chain(uint32_t first, uint32_t max_tags, Step step, CntStep cnt_step, CntRun cnt_run) {
  auto joins = [](const DmaTag& t) {
    return t.id() == DmaTagId::Cnt || (RefsJoin && t.id() == DmaTagId::Ref);
  };
  uint32_t at = first;
  uint32_t tags = 0;
  DmaTag tag;
  CycleFinder cycle;
  TagWindow window;
  while (at != 0) {
    if (tags >= max_tags) {
      if (max_tags == kEmuDmaMaxTags) DbgReportOnce(kModule, kLineRunawayChain);
      return;
    }
    const bool readable = window.read(at, tag);
    if (cycle.cyclic(at, readable && window.vu1())) {
      if (max_tags == kEmuDmaMaxTags) DbgReportOnce(kModule, kLineRunawayChain);
      return;
    }
    if (!readable) return;
    if (joins(tag) && !window.vu1()) {
      // Most tags of a frame's chain are cnt (and ref) tags one after the other in one region:
      // they are walked here without looking the region up again, each counted against the limit
      // and shown to the cycle finder as any tag is. Such a tag always leads forward, but a run
      // of them may still come back to a place kept before a tag that led back. The run ends at a
      // tag the general way takes (read again there), at the limit or at the region's end.
      // The run's tag is a copy of its own: the general step takes the walk's by reference, which
      // would keep every tag of the run stored to memory.
      const uint64_t end = window.end();
      uint32_t left = max_tags - tags;  // tags the walk may still take, this one included
      DmaTag run = tag;
      for (;;) {
        cnt_step(at, run, end);
        at += run.id() == DmaTagId::Cnt ? 16 + run.qwc() * 16 : 16;
        if (--left == 0 || uint64_t(at) + 16 > end) break;
        // Tags taken together, each counted and shown to the cycle finder as the loop would,
        // for none of them is where the finder may match or keep a place.
        if (const uint32_t taken =
                cnt_run(at, end, uint32_t(std::min<uint64_t>(left, cycle.quiet())), cycle.kept())) {
          cycle.pass(taken);
          left -= taken;
          if (left == 0 || uint64_t(at) + 16 > end) break;
        }
        const uint8_t* bytes = EmuBytes(at);
        std::memcpy(&run.lo, bytes, 8);
        std::memcpy(&run.hi, bytes + 8, 8);
        if (!joins(run)) break;
        if (cycle.cyclic(at, false)) {
          if (max_tags == kEmuDmaMaxTags) DbgReportOnce(kModule, kLineRunawayChain);
          return;
        }
      }
      tags = max_tags - left;
      continue;
    }
    uint32_t count = 1;
    if (tag.lo == 0 && tag.hi == 0) {
      // Up to the cap; a run that reaches it ends the walk as runaway at the next tag.
      count = std::max<uint32_t>(1, empty_quadwords(at, max_tags - tags));
    }
    tags += count;
    step(at, tag, count, window.end());
    if (count > 1) {
      at += (count - 1) * 16;
      if (!read_tag(at, tag)) return;  // the run's last tag, for the next-tag rule
    }
    at = next_tag(at, tag);
  }
}

// A cnt_run that takes no tags.
constexpr auto kNoCntRun = [](uint32_t&, uint64_t, uint32_t, uint32_t) { return 0u; };

template <typename Step, typename CntStep>
void walk_chain(uint32_t first, uint32_t max_tags, Step step, CntStep cnt_step) {
  walk_chain<false>(first, max_tags, step, cnt_step, kNoCntRun);
}

template <typename Step>
void walk_chain(uint32_t first, uint32_t max_tags, Step step) {
  walk_chain(first, max_tags, step,
             [&step](uint32_t at, const DmaTag& tag, uint64_t end) { step(at, tag, 1u, end); });
}

// A debug line that a transfer may print many times over: printed the first time, then counted
// until another text comes or the transfer ends.
class RepeatedLine {
 public:
  ~RepeatedLine() { flush(); }
  void print(const std::string& text, uint32_t times) {
    if (text != last_) {
      flush();
      DbgPrintf("%s", text.c_str());
      last_ = text;
      --times;
    }
    repeats_ += times;
  }
  void flush() {
    if (repeats_) {
      std::string text = last_;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      DbgPrintf("%s (%llu more times in this transfer)\n", text.c_str(),
                static_cast<unsigned long long>(repeats_));
    }
    repeats_ = 0;
  }

 private:
  std::string last_;
  uint64_t repeats_ = 0;
};

// The tag's VIF words (with TTE) and its data as VIF codes; end ends the tag's memory region,
// so data that end there too need no look-up of their own. vu is EmuVu1(), looked up once a walk.
template <bool Tte>
[[gnu::always_inline]] inline void tag_codes(EmuVu1Memory& vu, uint32_t at, const DmaTag& tag,
                                             uint64_t end) {
  const bool inside = uint64_t(at) + 16 + uint64_t(tag.qwc()) * 16 <= end;
  if constexpr (!Tte) {
    if (inside)
      EmuVif1ProcessReadable(at + 16, tag.qwc() * 4, 0, 0);
    else
      EmuVif1Process(at + 16, tag.qwc() * 4, 0, 0);
  } else if (!EmuVif1TagDirect(at, tag.hi, tag.qwc(), end)) {
    // A tag without data of its own has its two words for a list: most go the short way.
    if (tag.qwc() == 0 && (EmuVif1QuietPair(vu, tag.hi, 0) || EmuVif1ProcessPair(tag.hi, 0, 0)))
      return;
    if (inside)
      EmuVif1ProcessReadable(at + 8, tag.qwc() * 4 + 2, 0, 0);
    else
      EmuVif1Process(at + 8, tag.qwc() * 4 + 2, 0, 0);
  }
}

// Most tags of a frame's chain are cnt tags each carrying, with TTE, a NOP, a DIRECT and a packet
// of one textured sprite that goes on with the sprites waiting: a run of them goes to the GIF in
// one call, as tag_codes<true> would hand them over one at a time.
uint32_t sprite_packets(uint32_t& at, uint64_t end, uint32_t max, uint32_t stop) {
  constexpr uint32_t kQwc = kGifSpritePacketQuadwords;
  constexpr GifPacketHeader kHeader{DmaTag{}.with_id(DmaTagId(7)).with_qwc(0xffff).lo,
                                    DmaTag{}.with_id(DmaTagId::Cnt).with_qwc(kQwc).lo,
                                    kVif1DirectWordsMask, EmuVif1DirectWords(kQwc)};
  // Most other tags are told apart here, without the call.
  uint64_t lo;
  std::memcpy(&lo, EmuBytes(at), 8);
  if ((lo & kHeader.mask_lo) != kHeader.want_lo) return 0;
  const uint32_t taken = EmuGifSpriteRunBehind(at, end, max, stop, kHeader);
  at += taken * (16 + 16 * kQwc);
  return taken;
}

void run_vif1_chain(EmuDmaChannel* channel, bool tte) {
  bool dumped = false;
  bool reported = false;
  RepeatedLine level;
  RegionWindow blocks;  // where the data of ref tags lie
  EmuVu1Memory& vu = EmuVu1();
  const uint32_t first = EmuDmaResolveAddress(channel->tadr.value);
  // A ref tag with TTE: its two words lie with the tag; its block is looked up once per region.
  auto ref_codes = [&blocks, &vu](uint32_t at, const DmaTag& tag) {
    const uint32_t block = EmuDmaResolveAddress(tag.addr());
    const uint32_t words = tag.qwc() * 4;
    if (blocks.holds(block, uint64_t(words) * 4)) {
      if (!EmuVif1QuietPair(vu, tag.hi, block) && !EmuVif1ProcessPair(tag.hi, block, words))
        EmuVif1ProcessReadable(at + 8, 2, block, words);
    } else
      EmuVif1Process(at + 8, 2, block, words);
  };
  auto step = [&](uint32_t at, const DmaTag& tag, uint32_t count, uint64_t end)
      __attribute__((always_inline)) {
    switch (tag.id()) {
      case DmaTagId::Cnt:
      case DmaTagId::Next:
      case DmaTagId::Call:
      case DmaTagId::Ret:
      case DmaTagId::End:
        tte ? tag_codes<true>(vu, at, tag, end) : tag_codes<false>(vu, at, tag, end);
        break;
      case DmaTagId::Ref:
        if (tte) {
          ref_codes(at, tag);
        } else {
          DbgReportOnce(kModule, 2393);
        }
        break;
      case DmaTagId::Refe:
      case DmaTagId::Refs: {
        char text[32];
        std::snprintf(text, sizeof text, "level = %d\n",
                      g_render_manager ? int(g_render_manager->lists.list_number) : 0);
        level.print(text, count);
        // One dump per transfer: every refe of a run would dump the whole chain again. The
        // dump uses the call stack, so the walk's own is kept aside meanwhile.
        if (!dumped) {
          dumped = true;
          const EmuDmaCallStack kept = g_calls;
          EmuDmaDumpChain(first);
          g_calls = kept;
        }
        if (!reported) DbgReportOnce(kModule, 2401);
        reported = true;
        break;
      }
    }
  };
  // The cnt tags of a run take TTE as decided once for the walk, and with it ref tags join runs.
  // (Lambdas, not the functions themselves: a function pointer is not inlined into the walk.)
  if (tte) {
    walk_chain<true>(
        first, kEmuDmaMaxTags, step,
        [&ref_codes, &vu](uint32_t at, const DmaTag& tag, uint64_t end) {
          if (tag.id() == DmaTagId::Ref)
            ref_codes(at, tag);
          else
            tag_codes<true>(vu, at, tag, end);
        },
        [](uint32_t& at, uint64_t end, uint32_t max, uint32_t stop) {
          return sprite_packets(at, end, max, stop);
        });
  } else {
    walk_chain(first, kEmuDmaMaxTags, step, [&vu](uint32_t at, const DmaTag& tag, uint64_t end) {
      tag_codes<false>(vu, at, tag, end);
    });
  }
}

void run_gif_chain(EmuDmaChannel* channel, bool tte) {
  const uint32_t first = EmuDmaResolveAddress(channel->tadr.value);
  walk_chain(first, kEmuDmaMaxTags, [tte](uint32_t at, const DmaTag& tag, uint32_t, uint64_t) {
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
  // Sprites may wait from one packet of the transfer to the next; none outlasts it.
  struct SpriteHold {
    bool was = EmuGsHoldSprites(true);
    ~SpriteHold() { EmuGsHoldSprites(was); }
  } hold;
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
  walk_chain(first, kDumpMaxTags, [](uint32_t at, const DmaTag& tag, uint32_t count, uint64_t) {
    DbgPrintf("Dma Chan qwc:%d id:%x (%p) next:%p\n", tag.qwc(), unsigned(tag.id()), host(at),
              host(EmuDmaResolveAddress(tag.addr())));
    if (count > 1) DbgPrintf("(and %u more empty tags after it)\n", unsigned(count - 1));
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
