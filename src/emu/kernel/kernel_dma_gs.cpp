#include <cstring>

#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/pixel_format.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/console_memory.h"

namespace {
constexpr const char* kModule = "emu";
// Our own sites: an address handed to a transfer call that is not in console memory.
constexpr int kLineSendChainOutside = 2807;
constexpr int kLineSendNormalOutside = 2808;
constexpr int kLineLoadImageRecordOutside = 3050;
constexpr int kLineLoadImageDataOutside = 3051;
constexpr int kLineGifPacketOutside = 3052;

constexpr uint32_t kLoadImageQwc = 6;
constexpr uint32_t kMaxImageQwc = 0x7fff;  // NLOOP's largest value

// CHCR's MOD: normal and chain transfers.
constexpr uint32_t kModNormal = 0, kModChain = 1;
// A normal transfer from memory, started.
constexpr uint32_t kChcrNormalStart = DmaChcr{}.with_dir(true).with_str(true).raw;

// A channel's CHCR set to start a transfer from memory in mode: the other bits kept.
uint32_t chcr_start(const EmuDmaChannel* channel, uint32_t mode) {
  return DmaChcr{EmuDmaCopyChcr(channel)}.with_dir(true).with_mod(mode).with_str(true).raw;
}

// Bit 31 (the cached mirror) is dropped; a scratch-pad address (top nibble 7) names the
// scratch pad, which the console's kernel passes on as its offset with the SPR bit.
uint32_t dma_address(uint32_t address) {
  address &= 0x7fffffffu;
  if ((address >> 28) == 7) address = emu::scratch_address(address);
  return address;
}

// Channels without a TADR register: from-IPU, the first and third sub-processor channels and
// from-scratch-pad.
bool has_tadr(const EmuDmaChannel* channel) {
  for (int i : {3, 5, 7, 8})
    if (channel == EmuGetDmaChannel(i)) return false;
  return true;
}

// Image size in quadwords; 0 for a mode the upload does not know.
uint64_t image_qwc(uint32_t psm, uint64_t pixels) { return pixels * gs::BitsPerPixel(psm) / 128; }
}  // namespace

void EmuDmaSendChain(EmuDmaChannel* channel, uint32_t tag_address) {
  if (!channel) return;
  uint32_t address = dma_address(tag_address);
  if (!emu::mem_range_ok(address, 16)) {
    DbgReportOnce(kModule, kLineSendChainOutside);
    return;
  }
  if (has_tadr(channel)) channel->tadr.value = address;
  channel->qwc.value = 0;
  EmuDmaWriteChcr(channel, chcr_start(channel, kModChain));
}

void EmuDmaSendNormal(EmuDmaChannel* channel, uint32_t address, uint32_t qwc) {
  DbgReportErrorAndBreak(kModule, 2806);
  if (!channel) return;
  address = dma_address(address);
  if (!emu::mem_range_ok(address, uint64_t(qwc & 0xffff) * 16)) {
    DbgReportOnce(kModule, kLineSendNormalOutside);
    return;
  }
  channel->madr.value = address;
  channel->qwc.value = qwc;
  EmuDmaWriteChcr(channel, chcr_start(channel, kModNormal));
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
  // Four loops of one A+D register.
  GifTag{}.with_nloop(4).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd).store(q);
  GsAdItem{gsreg::kBitbltbuf, GsBitbltbuf{}.with_dbp(base).with_dbw(width).with_dpsm(psm).raw}
      .store(q + 4);
  GsAdItem{gsreg::kTrxpos, GsTrxpos{}.with_dsax(x).with_dsay(y).raw}.store(q + 8);
  GsAdItem{gsreg::kTrxreg, GsTrxreg{}.with_rrw(w).with_rrh(h).raw}.store(q + 12);
  GsAdItem{gsreg::kTrxdir, GsTrxdir{}.with_xdir(GsTransfer::Upload).raw}.store(q + 16);
  // The data follows in its own transfer.
  GifTag{}.with_nloop(uint32_t(qwc)).with_eop(true).with_flg(GifFlg::Image).store(q + 20);
  return 6;
}

int32_t EmuExecLoadImage(const EmuLoadImage* record, uint32_t data) {
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  // The channel reads the record by its console address: a host local has none.
  if (!record || !emu::is_console_ptr(record) ||
      !emu::mem_range_ok(emu::to_addr(record), sizeof(EmuLoadImage))) {
    DbgReportOnce(kModule, kLineLoadImageRecordOutside);
    return 0;
  }
  const uint32_t nloop = record->image_nloop();
  if (!emu::mem_range_ok(data, uint64_t(nloop) * 16)) {
    DbgReportOnce(kModule, kLineLoadImageDataOutside);
    return 0;
  }
  gif->madr.value = emu::to_addr(record);
  gif->qwc.value = kLoadImageQwc;
  EmuDmaWriteChcr(gif, kChcrNormalStart);
  gif->madr.value = data;
  gif->qwc.value = nloop;
  EmuDmaWriteChcr(gif, kChcrNormalStart);
  return 0;
}

int32_t EmuGifSendPacket(uint32_t packet) {
  if (!emu::mem_range_ok(packet, 4)) {
    DbgReportOnce(kModule, kLineGifPacketOutside);
    return 0;
  }
  // NLOOP lies in the tag's first word; the tag and its loops must all be there.
  const uint32_t qwc = GifTag{*emu::to_ptr<uint32_t>(packet)}.nloop() + 1;
  if (!emu::mem_range_ok(packet, uint64_t(qwc) * 16)) {
    DbgReportOnce(kModule, kLineGifPacketOutside);
    return 0;
  }
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  gif->madr.value = packet;
  gif->qwc.value = qwc;
  EmuDmaWriteChcr(gif, kChcrNormalStart);
  return 0;
}

int32_t EmuSetClearPacket(EmuClearPacket* record, int32_t ztest, int32_t x, int32_t y, int32_t w,
                          int32_t h, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t z) {
  if (!record) return 0;
  // Corners in 12.4 fixed point.
  auto xyz = [z](int32_t px, int32_t py) {
    return GsXyz{}.with_x(uint32_t(px << 4)).with_y(uint32_t(py << 4)).with_z(z).raw;
  };
  // The sprite passes the depth test; the test after it is the caller's (0: always).
  const GsTest depth_always = GsTest{}.with_zte(true).with_ztst(GsZTest::Always);
  const GsTest after =
      ztest == 0 ? depth_always : GsTest{}.with_zte(true).with_ztst(GsZTest(ztest));
  uint32_t* q = record->w;
  GsAdItem{gsreg::kTest_1, depth_always.raw}.store(q + 0);
  GsAdItem{gsreg::kPrim, GsPrim{}.with_prim(GsPrimType::Sprite).raw}.store(q + 4);
  GsAdItem{gsreg::kRgbaq, GsRgbaq{}.with_r(r).with_g(g).with_b(b).with_a(a).with_q(1.0f).raw}.store(
      q + 8);
  GsAdItem{gsreg::kXyz2, xyz(x, y)}.store(q + 12);
  GsAdItem{gsreg::kXyz2, xyz(x + w, y + h)}.store(q + 16);
  GsAdItem{gsreg::kTest_1, after.raw}.store(q + 20);
  return 6;
}
