#pragma once
// The GIF interpreter: GIF packets from the GIF channel and from VIF1 DIRECT codes update the GS
// register file, gather vertices and hand them to the renderer in runs; IMAGE data and local
// transfers go to the texture cache. Addresses are console addresses.
#include <cstdint>

#include "emu/gs/display_env.h"
#include "emu/gs/gs_registers.h"

inline constexpr int kGsVertexCapacity = 4096;

struct GsVertexList {
  // One record past the capacity holds the record being written while the list is full.
  GsVertex v[kGsVertexCapacity + 1];
  GsPrim prim;
  uint32_t per_prim = 3;
  uint32_t count = 0;
  // Quadwords of IMAGE data still expected; they may arrive in the next transfer.
  uint32_t image_pending = 0;
  GsVertex& current() { return v[count]; }
};

GsRegisterFile& EmuGsRegisters();
GsVertexList& EmuGsVertices();
// Clears the register file and the vertex list (emulation reset, tests).
void EmuGsReset();

void EmuGifProcess(uint32_t data, uint32_t quadwords);
// As EmuGifProcess, for a span its caller has found to lie whole in one memory region.
void EmuGifProcessReadable(uint32_t data, uint32_t quadwords);
// A 16-byte header ahead of a GIF packet (the DMA tag and VIF words a packet comes behind), as
// lo and hi match want_lo and want_hi under their masks.
struct GifPacketHeader {
  uint64_t mask_lo = 0;
  uint64_t want_lo = 0;
  uint64_t mask_hi = 0;
  uint64_t want_hi = 0;
};
// The quadwords of a packet of one textured sprite (its tag and seven REGLIST items).
inline constexpr uint32_t kGifSpritePacketQuadwords = 5;
// Packets of one textured sprite, each behind a header of its own and the next header right
// after it, from the header at first: takes at most max of them, while their headers match and
// each would go on with the waiting run as EmuGifProcessReadable would take it, stopping before
// the header at stop and before end. The span lies in one memory region.
// Returns the packets taken; the state is left as that many calls of EmuGifProcessReadable, one a
// packet, leave it.
uint32_t EmuGifSpriteRunBehind(uint32_t first, uint64_t end, uint32_t max, uint32_t stop,
                               const GifPacketHeader& header);
// The A+D and REGLIST bodies of the tag at tag; limit is the packet's end.
void EmuGifPackedAd(uint32_t tag, uint32_t nloop, uint32_t nreg, uint32_t limit);
void EmuGifReglist(uint32_t tag, uint32_t nloop, uint32_t nreg, uint32_t limit);

void EmuGsWritePrim(uint32_t low, uint32_t high);
void EmuGsVertexKick(uint64_t data);
void EmuGsVertexKickZ24(uint64_t data);
void EmuGsFlushVertices();
// While open, a packet that ends with whole sprites leaves them for the next packet, and a run
// of sprite packets under unchanged registers reaches the renderer as one hand-over; the
// sprites draw as they would have one packet at a time. Closing hands over what waits. A DMA
// transfer holds it open. Returns whether it was open.
bool EmuGsHoldSprites(bool open);
void EmuGsImageUpload(uint32_t data, uint32_t copy_from);
void EmuGsStartTransfer(uint64_t trxdir);
// Pseudo-register 103: an upload of the pixels at data; the texture cache gets block as well.
void EmuGsHandOverImage(uint32_t data, uint32_t block);

void EmuSetDisplayEnv(GsDisplayEnv* record, uint32_t psm, uint32_t width, uint32_t height,
                      uint32_t x, uint32_t y);
