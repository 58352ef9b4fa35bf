#include <cstring>

#include "emu/kernel/emu_kernel.h"
#include "emu/gs/pixel_format.h"
#include "emu/memory/console_memory.h"
#include "diag/dbg_output.h"

namespace {
constexpr const char* kModule = "emu";

constexpr uint32_t kChcrChainStart = 0x105;   // chain mode, from memory, start
constexpr uint32_t kChcrNormalStart = 0x101;  // normal mode, from memory, start
constexpr uint32_t kLoadImageQwc = 6;
constexpr uint32_t kMaxImageQwc = 0x7fff;

// GS registers written through A+D here.
constexpr uint32_t kGsPrim = 0x00;
constexpr uint32_t kGsRgbaq = 0x01;
constexpr uint32_t kGsXyz2 = 0x05;
constexpr uint32_t kGsTest1 = 0x47;
constexpr uint32_t kGsBitbltbuf = 0x50;
constexpr uint32_t kGsTrxpos = 0x51;
constexpr uint32_t kGsTrxreg = 0x52;
constexpr uint32_t kGsTrxdir = 0x53;
constexpr uint32_t kGifRegAd = 0xe;

// The DMA controller ignores bit 31; scratch-pad addresses (top nibble 7) keep their offset.
uint32_t dma_address(uint32_t address) {
  address &= 0x7fffffffu;
  if ((address >> 28) == 7) address &= 0x0fffffffu;
  return address;
}

// Channels without a TADR register: from-IPU, the first and third sub-processor channels and
// from-scratch-pad.
bool has_tadr(const EmuDmaChannel* channel) {
  for (int i : {3, 5, 7, 8})
    if (channel == EmuGetDmaChannel(i)) return false;
  return true;
}

void put_ad(uint32_t* q, uint32_t reg, uint64_t data) {
  q[0] = uint32_t(data);
  q[1] = uint32_t(data >> 32);
  q[2] = reg;
  q[3] = 0;
}

// Image size in quadwords; 0 for a mode the upload does not know.
uint64_t image_qwc(uint32_t psm, uint64_t pixels) { return pixels * gs::BitsPerPixel(psm) / 128; }
}  // namespace

void EmuDmaSendChain(EmuDmaChannel* channel, uint32_t tag_address) {
  if (!channel) return;
  uint32_t address = dma_address(tag_address);
  if (has_tadr(channel)) channel->tadr.value = address;
  channel->qwc.value = 0;
  EmuDmaWriteChcr(channel, (EmuDmaCopyChcr(channel) & ~0x8u) | kChcrChainStart);
}

void EmuDmaSendNormal(EmuDmaChannel* channel, uint32_t address, uint32_t qwc) {
  DbgReportErrorAndBreak(kModule, 2806);
  if (!channel) return;
  channel->madr.value = dma_address(address);
  channel->qwc.value = qwc;
  EmuDmaWriteChcr(channel, (EmuDmaCopyChcr(channel) & ~0xcu) | kChcrNormalStart);
}

int32_t EmuDmaSync(EmuDmaChannel*, int32_t) { return 0; }

void sceDmaRecvI(EmuDmaChannel*, uint32_t, int32_t) { DbgPrintf("sceDmaRecvI\n"); }

uint32_t EmuDmaCopyChcr(const EmuDmaChannel* channel) { return EmuDmaReadChcr(channel); }

int32_t EmuSetLoadImage(EmuLoadImage* record, uint32_t base, uint32_t width, uint32_t psm,
                        uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  uint64_t qwc = image_qwc(psm, uint64_t(w) * h);
  if (qwc > kMaxImageQwc) {
    DbgReportOnce(kModule, 3047);
    return 0;
  }
  if (!record) return 0;
  uint32_t* q = record->w;
  std::memset(q, 0, sizeof(record->w));
  // PACKED tag, four loops of one A+D register.
  q[0] = 4;
  q[1] = (1u << 28);
  q[2] = kGifRegAd;
  put_ad(q + 4, kGsBitbltbuf,
         (uint64_t(base & 0x3fff) << 32) | (uint64_t(width & 0x3f) << 48) |
             (uint64_t(psm & 0x3f) << 56));
  put_ad(q + 8, kGsTrxpos, (uint64_t(x & 0x7ff) << 32) | (uint64_t(y & 0x7ff) << 48));
  put_ad(q + 12, kGsTrxreg, uint64_t(w & 0xfff) | (uint64_t(h & 0xfff) << 32));
  put_ad(q + 16, kGsTrxdir, 0);
  // IMAGE tag with EOP: the data follows in its own transfer.
  q[20] = uint32_t(qwc) | 0x8000u;
  q[21] = 2u << 26;
  return 6;
}

int32_t EmuExecLoadImage(const EmuLoadImage* record, uint32_t data) {
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  if (!record || !emu::is_console_ptr(record)) {
    DbgPrintf("EmuExecLoadImage: the set-up record is not in console memory\n");
    return 0;
  }
  gif->madr.value = emu::to_addr(record);
  gif->qwc.value = kLoadImageQwc;
  EmuDmaWriteChcr(gif, kChcrNormalStart);
  gif->madr.value = data;
  gif->qwc.value = record->image_nloop();
  EmuDmaWriteChcr(gif, kChcrNormalStart);
  return 0;
}

int32_t EmuGifSendPacket(uint32_t packet) {
  if (!emu::mem_range_ok(packet, 4)) {
    DbgPrintf("EmuGifSendPacket: packet address 0x%08x is not in console memory\n", packet);
    return 0;
  }
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  gif->madr.value = packet;
  gif->qwc.value = (*emu::to_ptr<uint32_t>(packet) & 0x7fff) + 1;
  EmuDmaWriteChcr(gif, kChcrNormalStart);
  return 0;
}

int32_t EmuSetClearPacket(EmuClearPacket* record, int32_t ztest, int32_t x, int32_t y, int32_t w,
                          int32_t h, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t z) {
  if (!record) return 0;
  constexpr uint64_t kQOne = 0x3f800000;  // 1.0f
  auto xyz = [z](int32_t px, int32_t py) {
    return uint64_t(uint16_t(px << 4)) | (uint64_t(uint16_t(py << 4)) << 16) | (uint64_t(z) << 32);
  };
  uint32_t* q = record->w;
  put_ad(q + 0, kGsTest1, 0x30000);
  put_ad(q + 4, kGsPrim, 6);
  put_ad(
      q + 8, kGsRgbaq,
      uint64_t((r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16 | (a & 0xff) << 24) | (kQOne << 32));
  put_ad(q + 12, kGsXyz2, xyz(x, y));
  put_ad(q + 16, kGsXyz2, xyz(x + w, y + h));
  put_ad(q + 20, kGsTest1, ztest == 0 ? 0x30000 : 0x10000 | uint32_t(ztest & 3) << 17);
  return 6;
}
