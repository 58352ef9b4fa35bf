#include "emu/dma/dma_channel.h"

namespace {
EmuDmaChannel g_channels[kEmuDmaChannelCount];
}

EmuDmaChannel* EmuGetDmaChannel(int index) {
  if (index < 0 || index >= kEmuDmaChannelCount) return nullptr;
  return &g_channels[index];
}

void EmuDmaWriteChcr(EmuDmaChannel* channel, uint32_t value) {
  if (!channel) return;
  channel->chcr.value = value;
  // The transfer itself (chain walk, VIF1 and GIF hand-off) is not built yet.
}

uint32_t EmuDmaReadChcr(const EmuDmaChannel* channel) { return channel ? channel->chcr.value : 0; }
