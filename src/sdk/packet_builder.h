#pragma once
// The packet-building library the game writes its DMA chains with: a write cursor over a buffer
// in console memory that opens a DMA tag, a VIF DIRECT or UNPACK code or a GIF tag, appends
// data, and on close fills the open item's count from what was written since.
#include <cstdint>

#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"

// The first word of an end and of a next tag with no data, for code that links tags itself.
inline constexpr uint32_t kDmaEndTag = uint32_t(DmaTag{}.with_id(DmaTagId::End).lo);
inline constexpr uint32_t kDmaNextTag = uint32_t(DmaTag{}.with_id(DmaTagId::Next).lo);

struct PacketBuilder {
  uint32_t* write = nullptr;     // next word to write
  uint32_t* base = nullptr;      // start of the buffer
  uint32_t* dma_tag = nullptr;   // open DMA tag, or null
  uint32_t* vif_code = nullptr;  // open DIRECT or UNPACK code, or null
  uint32_t unpack_info = 0;      // low 16: bits per unit; high 16: rows written per unit
  uint32_t* gif_tag = nullptr;   // open GIF tag, or null
};

void PktInit(PacketBuilder* b, void* buffer);
void PktReset(PacketBuilder* b);
uint32_t* PktCloseDmaTag(PacketBuilder* b);
void PktOpenDmaCnt(PacketBuilder* b, uint32_t flags);
void PktOpenDmaRet(PacketBuilder* b, uint32_t flags);
void PktOpenDmaEnd(PacketBuilder* b, uint32_t flags);
void PktOpenDmaNext(PacketBuilder* b, uint32_t address, uint32_t flags);
void PktOpenDmaCall(PacketBuilder* b, uint32_t address, uint32_t flags);
void PktAddDmaRef(PacketBuilder* b, uint32_t address, uint32_t qwc, uint32_t vif0, uint32_t vif1,
                  uint32_t flags);
void PktOpenDirect(PacketBuilder* b, int32_t interrupt);
void PktCloseDirect(PacketBuilder* b);
void PktOpenUnpack(PacketBuilder* b, uint32_t address, uint8_t command, uint32_t cycle_length,
                   uint32_t write_length);
void PktCloseUnpack(PacketBuilder* b);
void PktOpenGifTag(PacketBuilder* b, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
void PktOpenGifTag(PacketBuilder* b, const GifTag& tag);
void PktCloseGifTag(PacketBuilder* b);
void PktAlign(PacketBuilder* b, uint32_t n, uint32_t offset);
void PktAddWord(PacketBuilder* b, uint32_t word);
void PktAddWordAlt(PacketBuilder* b, uint32_t word);
void PktAddQword(PacketBuilder* b, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
void PktAddQwords(PacketBuilder* b, const void* source, uint32_t n);
void PktAddAd(PacketBuilder* b, uint32_t reg, uint32_t data_low, uint32_t data_high);
void PktAddAd(PacketBuilder* b, const GsAdItem& item);
