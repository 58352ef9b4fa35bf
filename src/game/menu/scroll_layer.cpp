/*
 * Turns the frame's list of texture rectangles into GS local-transfer packets. scroll_layers_run
 * walks the list in link order and sends a rect with a copy target to scroll_layer_copy, any other
 * to scroll_layer_step. Both look up their texture record and end in link_packet, which takes
 * arena memory, writes the four transfer registers and links the result into ordering-table layer
 * 0. Rects carry their own scroll remainder in the accumulators, so the list can be rebuilt each
 * frame without losing motion.
 */
#include "game/menu/scroll_layer.h"

#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "game/menu/menu_services.h"
#include "sdk/packet_builder.h"

UvRectList g_ScrollLayers;

namespace {
constexpr const char* kModule = "scroll_layer";
constexpr int kLineNoTextureSet = 1;
constexpr uint32_t kScrollLayer = 0;
// A horizontal move is a whole multiple of 4 texels: the low two bits of the step are dropped.
constexpr int32_t kMoveTexelMask = ~3;
constexpr uint16_t kAccumulatorKeep = 0xff;  // what an accumulator keeps after a move

// The GS buffer width of a texture: its width in 64-texel units, 0 below 64 texels.
uint16_t buffer_width_of(const TextureRecord& t) {
  // The cap at 16 keeps the shift defined and the result within 16 bits: 65536 / 64 is 1024. A
  // log2 of 9 gives 512 / 64 = 8.
  const uint32_t log2 = t.width_log2 < 16 ? t.width_log2 : 16;
  return uint16_t((1u << log2) / 64);
}

void link_packet(const GsBitbltbuf& blit, const GsTrxpos& pos, uint16_t w, uint16_t h,
                 const GsTrxdir& dir) {
  void* packet = sys_packet_alloc(kScrollPacketBytes);
  // With the arena full this transfer is dropped before anything is linked, so the ordering table
  // stays intact.
  if (!packet) return;
  PacketBuilder b;
  sysgs::open_ad_packet(&b, packet);
  PktAddAd(&b, GsAdItem{gsreg::kBitbltbuf, blit.raw});
  PktAddAd(&b, GsAdItem{gsreg::kTrxpos, pos.raw});
  PktAddAd(&b, GsAdItem{gsreg::kTrxreg, GsTrxreg{}.with_rrw(w).with_rrh(h).raw});
  // TRXDIR goes last because writing it starts the transfer; the other three registers must
  // already hold their values.
  PktAddAd(&b, GsAdItem{gsreg::kTrxdir, dir.raw});
  DmaTag* closing = sysgs::close_ad_packet(&b);
  ot_link_chain(static_cast<DmaTag*>(packet), closing, kScrollLayer);
}

const TextureRecord* source_of(const UvRect& rect) {
  const TextureRecord* set = rect.texture_set.get();
  if (!set) DbgReportOnce(kModule, kLineNoTextureSet);
  // The index is not checked against the set's length; the rect's owner must keep it in range.
  return set ? &set[rect.texture_index] : nullptr;
}
}  // namespace

void scroll_layers_reset() { g_ScrollLayers = UvRectList{}; }

void scroll_layers_run() {
  // The walk does not empty the list: without scroll_layers_reset the same rects would be run
  // again.
  for (UvRect* rect = g_ScrollLayers.head.get(); rect; rect = rect->link.get()) {
    if (rect->copy_target_set)
      scroll_layer_copy(rect);
    else
      scroll_layer_step(rect);
  }
}

void scroll_layer_step(UvRect* rect) {
  rect->u_accumulator = uint16_t(rect->u_accumulator + rect->du);
  rect->v_accumulator = uint16_t(rect->v_accumulator + rect->dv);
  // The signed shift rounds down, so the low byte kept is the exact remainder. With du 100 the
  // third frame reaches 300: su is 4 and 44 stays. From 0, a du of -10 gives su -4 at once and
  // keeps 246, since -256 + 246 = -10.
  const int32_t su = (int16_t(rect->u_accumulator) >> 6) & kMoveTexelMask;
  if (su != 0) rect->u_accumulator &= kAccumulatorKeep;
  const int32_t sv = int16_t(rect->v_accumulator) >> 8;
  if (sv != 0) rect->v_accumulator &= kAccumulatorKeep;
  if (su == 0 && sv == 0) return;

  const TextureRecord* t = source_of(*rect);
  if (!t) return;
  const uint16_t width = buffer_width_of(*t);
  // A diagonal move takes two packets over the same rectangle. The sign goes into the direction,
  // so su = -4 becomes amount 4 with kScrollMinusU.
  if (su != 0)
    scroll_move_packet(t->image_block, kScrollMoveBlock, width, t->format, rect->x, rect->y, 0, 0,
                       rect->w, rect->h, uint16_t(su > 0 ? su : -su),
                       su > 0 ? kScrollPlusU : kScrollMinusU);
  if (sv != 0)
    scroll_move_packet(t->image_block, kScrollMoveBlock, width, t->format, rect->x, rect->y, 0, 0,
                       rect->w, rect->h, uint16_t(sv > 0 ? sv : -sv),
                       sv > 0 ? kScrollPlusV : kScrollMinusV);
}

void scroll_layer_copy(UvRect* rect) {
  const TextureRecord* t = source_of(*rect);
  if (!t) return;
  // The target record supplies just its block base; buffer width and format come from the source
  // and are used on both sides.
  scroll_copy_packet(t->image_block,
                     texture_record_base(rect->copy_target_set.get(), rect->target_index),
                     buffer_width_of(*t), t->format, rect->x, rect->y, rect->target_x,
                     rect->target_y, rect->w, rect->h);
}

void scroll_move_packet(uint16_t source, uint16_t destination, uint16_t buffer_width,
                        uint16_t format, uint16_t x, uint16_t y, uint16_t destination_x,
                        uint16_t destination_y, uint16_t w, uint16_t h, uint16_t amount,
                        uint16_t direction) {
  // The texture cache takes the direction from bits 16-31 and the amount from bits 32-47.
  link_packet(
      GsBitbltbuf{}
          .with_sbp(source)
          .with_sbw(buffer_width)
          .with_spsm(format)
          .with_dbp(destination)
          .with_dbw(buffer_width)
          .with_dpsm(format),
      GsTrxpos{}.with_ssax(x).with_ssay(y).with_dsax(destination_x).with_dsay(destination_y), w, h,
      GsTrxdir{}
          .with_xdir(GsTransfer::Scroll)
          .with_scroll_mode(direction)
          .with_scroll_amount(amount));
}

void scroll_copy_packet(uint16_t source, uint16_t target, uint16_t buffer_width, uint16_t format,
                        uint16_t x, uint16_t y, uint16_t target_x, uint16_t target_y, uint16_t w,
                        uint16_t h) {
  link_packet(GsBitbltbuf{}
                  .with_sbp(source)
                  .with_sbw(buffer_width)
                  .with_spsm(format)
                  .with_dbp(target)
                  .with_dbw(buffer_width)
                  .with_dpsm(format),
              GsTrxpos{}.with_ssax(x).with_ssay(y).with_dsax(target_x).with_dsay(target_y), w, h,
              GsTrxdir{}.with_xdir(GsTransfer::LocalCopy));
}

uint8_t texture_record_format(const TextureRecord* set, uint32_t i) { return set[i].format; }

uint16_t texture_record_base(const TextureRecord* set, uint32_t i) { return set[i].image_block; }
