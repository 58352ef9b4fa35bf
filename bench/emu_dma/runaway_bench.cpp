// A chain that runs off its data: one cnt tag without data, then empty memory, which reads as
// refe tags one after the other up to the transfer's limit. The walk prints its level line, dumps
// the chain and reports; the debug output goes to /dev/null so the figure is the walk's own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "emu/dma/dma_channel.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr uint32_t kChain = 0x00100000;

void put_cnt_tag(uint32_t at) {
  const uint32_t tag[4] = {1u << 28, 0, 0, 0};  // cnt, QWC 0
  std::memcpy(emu::to_ptr<uint8_t>(at), tag, sizeof tag);
}

// The walk of one channel (VIF1 with TTE, or the GIF without).
void BM_RunawayWalk(benchmark::State& state) {
  const int channel = int(state.range(0));
  emu::mem_clear_all();
  put_cnt_tag(kChain);
  if (!std::freopen("/dev/null", "w", stderr)) state.SkipWithError("no /dev/null");
  EmuDmaChannel* c = EmuGetDmaChannel(channel);
  for (auto _ : state) {
    c->tadr.value = kChain;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, channel == kEmuDmaVif1 ? 0x1c5 : 0x105);
  }
  state.SetLabel(channel == kEmuDmaVif1 ? "vif1" : "gif");
}
BENCHMARK(BM_RunawayWalk)->Arg(kEmuDmaVif1)->Arg(kEmuDmaGif)->Unit(benchmark::kMicrosecond);

}  // namespace
