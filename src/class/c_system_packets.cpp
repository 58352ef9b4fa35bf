// The system object's two small GS packet builders: a local VRAM copy and a full-screen fill
// of the third frame buffer.
#include <cstring>

#include "class/c_system.h"
#include "sdk/packet_builder.h"

namespace {
constexpr uint32_t kGifEop = 0x8000;
constexpr uint32_t kGifNreg1 = 1u << 28;  // word 1: NREG 1, PACKED
constexpr uint32_t kGifPre = 1u << 14;    // word 1: bit 46
constexpr uint32_t kGifPrimShift = 15;    // word 1: bits 47-57
constexpr uint32_t kGifRegsAd = 0xe;
constexpr uint32_t kPrimSprite = 6;

// GS register numbers as A+D items carry them.
constexpr uint8_t kRegRgbaq = 0x01, kRegXyzf2 = 0x04, kRegTexflush = 0x3f, kRegScissor1 = 0x40,
                  kRegTest1 = 0x47, kRegFrame1 = 0x4c, kRegZbuf1 = 0x4e, kRegBitbltbuf = 0x50,
                  kRegTrxpos = 0x51, kRegTrxreg = 0x52, kRegTrxdir = 0x53;
constexpr uint32_t kTrxdirLocalCopy = 4;  // the port's copy-with-stencil transfer

constexpr uint32_t kFbpThirdBuffer = 0x10;
constexpr uint32_t kFbw512 = 8;
constexpr uint32_t kTestDepthAlways = 0x30802;
constexpr uint32_t kTestNormal = 0x517fd;
constexpr uint32_t kZbuf = 0x3a000058;  // ZBP 0x58, PSMZ16S
constexpr uint32_t kZmsk = 1;           // high word: Z not written
constexpr uint32_t kScissorX = 511u << 16;
constexpr uint32_t kScissorY = 223u << 16;
constexpr uint32_t kQOne = 0x3f800000;  // 1.0f
constexpr uint32_t kFogFull = 0xffu << 24;
constexpr uint32_t kFillEdge = 0xfff0;
// Byte offset of FRAME_1's data in both draw-environment packets: after the DMA and GIF tags.
constexpr uint32_t kDrawEnvFrame1 = 32;

// The FRAME_1 value the current draw environment sets; 0 before the first frame picked one.
uint64_t draw_env_frame1() {
  const auto* env = emu::to_ptr<uint8_t>(g_System.draw_env_current);
  if (!env) return 0;
  uint64_t v;
  std::memcpy(&v, env + kDrawEnvFrame1, sizeof(v));
  return v;
}

void add_ad(PacketBuilder* b, uint8_t reg, uint64_t data) {
  PktAddAd(b, reg, uint32_t(data), uint32_t(data >> 32));
}

// Opens DMA cnt + NOP + DIRECT and a PACKED A+D GIF tag; the closes fill in the counts.
void open(PacketBuilder* b, void* packet, uint32_t gif_word1) {
  PktInit(b, packet);
  PktOpenDmaCnt(b, 0);
  PktOpenDirect(b, 0);
  PktOpenGifTag(b, kGifEop, gif_word1, kGifRegsAd, 0);
}

DmaTag* close(PacketBuilder* b) {
  PktCloseGifTag(b);
  PktCloseDirect(b);
  auto* end_tag = reinterpret_cast<DmaTag*>(b->write);
  PktOpenDmaEnd(b, 0);
  PktCloseDmaTag(b);
  return end_tag;
}
}  // namespace

DmaTag* sys_packet_vram_copy(void* packet, uint32_t source_base, uint32_t destination_base,
                             uint32_t width, uint32_t psm, uint32_t w, uint32_t h) {
  if (!packet) return nullptr;
  PacketBuilder b;
  open(&b, packet, kGifNreg1);
  const uint32_t format = (width & 0x3f) << 16 | (psm & 0x3f) << 24;
  PktAddAd(&b, kRegBitbltbuf, (source_base & 0x3fff) | format,
           (destination_base & 0x3fff) | format);
  PktAddAd(&b, kRegTrxpos, 0, 0);
  PktAddAd(&b, kRegTrxreg, w & 0xfff, h & 0xfff);
  PktAddAd(&b, kRegTrxdir, kTrxdirLocalCopy, 0);
  PktAddAd(&b, kRegTexflush, 0, 0);
  return close(&b);
}

DmaTag* sys_packet_buffer_fill(void* packet, uint32_t colour, uint32_t mask) {
  if (!packet) return nullptr;
  PacketBuilder b;
  open(&b, packet, kGifNreg1 | kGifPre | kPrimSprite << kGifPrimShift);
  PktAddAd(&b, kRegFrame1, kFbpThirdBuffer | kFbw512 << 16, mask);
  PktAddAd(&b, kRegTest1, kTestDepthAlways, 0);
  PktAddAd(&b, kRegZbuf1, kZbuf, kZmsk);
  PktAddAd(&b, kRegScissor1, kScissorX, kScissorY);
  PktAddAd(&b, kRegRgbaq, colour, kQOne);
  PktAddAd(&b, kRegXyzf2, 0, kFogFull);
  PktAddAd(&b, kRegXyzf2, kFillEdge | kFillEdge << 16, kFogFull);
  add_ad(&b, kRegFrame1, draw_env_frame1());
  PktAddAd(&b, kRegTest1, kTestNormal, 0);
  PktAddAd(&b, kRegZbuf1, kZbuf, 0);
  PktAddAd(&b, kRegScissor1, kScissorX, kScissorY);
  return close(&b);
}
