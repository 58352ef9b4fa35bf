#pragma once
// Memory-mapped console registers. The console code calls a register's write instead of storing
// to a hardware address; every register kind has a write and a read, picked from a table by kind.
#include <cstdint>

#include "emu/dma/dma_channel.h"

enum class EmuRegisterKind : uint8_t {
  DmaChannel,  // a channel's CHCR: the write starts the transfer
  Misc,        // the other DMA and IPU control registers
  Null,        // every other console register: writes vanish, reads give 0
};

// The registers of the Misc kind that the write tells apart.
enum class EmuMiscRegister : uint8_t {
  DSqwc,
  IpuCtrl,
  IpuCmd,
  Quiet,         // written by the game's start-up and ignored without a word
  ChannelArray,  // an address inside the channel array reached through this kind
  Other,
};

struct EmuHwRegister {
  EmuRegisterKind kind = EmuRegisterKind::Null;
  EmuMiscRegister misc = EmuMiscRegister::Other;
  EmuDmaChannel* channel = nullptr;  // for DmaChannel
};

void EmuHwRegisterWrite(const EmuHwRegister& reg, uint32_t value);
uint32_t EmuHwRegisterRead(const EmuHwRegister& reg);

// The kinds' operations.
void EmuDmaWriteRegister(EmuDmaChannel* channel, uint32_t value);
void EmuMiscRegisterWrite(EmuMiscRegister reg, uint32_t value);
