/*
 * Turns numbered presets into scrolling screen layers and queues screen captures.
 * effect_overlay_setup writes a preset's rectangles in full. effect_overlay_draw then queues
 * requested captures and, when the overlay mask is not zero, has effect_overlay_update refresh the
 * textures and link the rectangles into g_ScrollLayers. The update does not write size or texture
 * origin, so a preset must be set up before its mask bit is of use. The rectangles live in console
 * static memory and are fetched again when its generation changes.
 */
#include "game/effect/overlay.h"

#include "base/rand.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"

namespace {

struct LayerRect {
  uint16_t u, v;
  int16_t du, dv;
};

struct OverlayPreset {
  uint16_t key;  // bank | entry << 8
  uint8_t layer_count;
  uint8_t layer[2];
  uint16_t w, h;
  LayerRect rect[2];
  bool random_dv;  // each layer takes a new vertical scroll every frame it is requested
};

// Presets share layers: 0, 1 and 2 use layers 0 and 1, for example. Setting one up overwrites the
// rectangles of another on the same layer, so the last set up decides position and size.
constexpr OverlayPreset kPresets[kOverlayPresets] = {
    {effect_key(7, 0), 2, {0, 1}, 64, 512, {{128, 0, 0, 0}, {192, 0, 0, 0}}, true},
    {effect_key(7, 0), 2, {0, 1}, 256, 256, {{0, 0, 0, -2048}, {0, 256, 0, -1536}}, false},
    {effect_key(7, 0), 2, {0, 1}, 64, 512, {{0, 0, 0, 0}, {64, 0, 0, 0}}, true},
    {effect_key(8, 0), 2, {2, 3}, 64, 512, {{128, 0, 0, 0}, {192, 0, 0, 0}}, true},
    {effect_key(8, 0), 2, {2, 3}, 256, 256, {{0, 0, 0, -2048}, {0, 256, 0, -1536}}, false},
    {effect_key(26, 2), 2, {4, 5}, 256, 256, {{0, 0, 0, -2048}, {0, 256, 0, -1536}}, false},
    {effect_key(26, 3), 2, {6, 7}, 48, 512, {{160, 0, 0, 0}, {208, 0, 0, 0}}, true},
    {effect_key(48, 0), 1, {2, 0}, 256, 128, {{0, 0, -512, -256}, {}}, false},
    {effect_key(48, 0), 1, {3, 0}, 256, 128, {{0, 128, 512, -256}, {}}, false},
    {effect_key(48, 0), 1, {4, 0}, 256, 40, {{0, 256, -512, 0}, {}}, false},
    {effect_key(48, 0), 1, {5, 0}, 256, 40, {{0, 296, 512, 0}, {}}, false},
    {effect_key(48, 0), 1, {6, 0}, 64, 64, {{0, 448, -256, 0}, {}}, false},
};

struct CharacterPresets {
  uint8_t object_class, kind;
  int16_t variant;  // -1: any
  uint8_t first, count;
};
// The last row accepts any variant and sets up two presets, 5 and 6; the others name one variant
// and one preset.
constexpr CharacterPresets kCharacters[] = {
    {0, 0, 1, 0, 1}, {0, 0, 3, 1, 1}, {0, 1, 8, 2, 1},
    {1, 0, 1, 3, 1}, {1, 0, 3, 4, 1}, {2, 0x1d, -1, 5, 2},
};

// The capture: a 512 x 224 picture copied from the frame buffer being drawn to block 512, then
// its alpha set to 0x80 everywhere by a colour-masked full-screen sprite; the record that names
// it follows in the same allocation.
constexpr uint32_t kCaptureBytes = 352;
constexpr uint32_t kFrameBlocks[2] = {0, 256};
constexpr uint32_t kCaptureBlock = 512;
constexpr uint32_t kFrameWidth = 8;  // 512 pixels in units of 64
constexpr uint32_t kPsmct32 = 0;
constexpr uint32_t kScreenW = 512, kScreenH = 224;
constexpr uint32_t kCaptureAlpha = 0x80000000u;
constexpr uint32_t kColourChannels = 0x00FFFFFFu;  // the fill writes alpha only
constexpr uint32_t kChainControl = 0x08080000u;    // kind 2: a ready packet
constexpr uint32_t kFarthestBucket = 1023;

constexpr uint16_t kDvBits = 0x3FFF;
constexpr uint32_t kDvSignBit = 0x100;

UvRect* g_layers = nullptr;
uint32_t g_layers_generation = 0;

UvRect& layer(uint32_t n) { return effect_overlay_layers()[n]; }

void add_capture(PrimList* list, uint32_t bucket) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kCaptureBytes));
  // Without packet memory the capture is dropped for this frame and the list stays as it was.
  if (!p) return;
  // The low bit of the buffer index picks the source: block 0 when even, 256 when odd.
  const uint32_t source = kFrameBlocks[g_System.buffer_index & 1];
  DmaTag* copy_end =
      sys_packet_vram_copy(p, source, kCaptureBlock, kFrameWidth, kPsmct32, kScreenW, kScreenH);
  // The fill starts on the copy's closing tag, so the two run as one chain.
  DmaTag* end = sys_packet_buffer_fill(copy_end, kCaptureAlpha, kColourChannels);
  // The four-word record sits directly behind the fill's closing tag. It is linked only if it ends
  // within the 352 bytes, and it gives the list the console addresses of the packet's start and
  // closing tag.
  auto* record = reinterpret_cast<uint32_t*>(end + 1);
  if (reinterpret_cast<uint8_t*>(record + 4) > p + kCaptureBytes) return;
  record[0] = kPrimLinkFlag;
  record[1] = kChainControl;
  record[2] = emu::to_addr(p);
  record[3] = emu::to_addr(end);
  prim_list_insert(list, record, bucket);
}

int16_t random_dv() {
  uint32_t& w = g_System.fast_random[0];
  // The first draw supplies the sign and the second the size, so the result lies between -16383
  // and 16383. With 1000 in the 14 size bits, it is 1000 when bit 8 of the first draw is set and
  // -1000 when it is clear.
  const uint32_t first = frand_step(w), second = frand_step(w);
  const int16_t dv = int16_t((second >> 11) & kDvBits);
  return (first & kDvSignBit) ? dv : int16_t(-dv);
}

}  // namespace

UvRect* effect_overlay_layers() {
  // A failed allocation leaves the pointer null, so the next call tries again. Callers should ask
  // for the pointer anew, since one kept across a generation change no longer names the current
  // rectangles.
  if (!g_layers || g_layers_generation != emu::console_static_generation()) {
    g_layers = emu::console_static<UvRect>(kOverlayLayers);
    g_layers_generation = emu::console_static_generation();
  }
  return g_layers;
}

void effect_overlay_setup(uint32_t preset) {
  if (preset >= kOverlayPresets || !effect_overlay_layers()) return;
  const OverlayPreset& p = kPresets[preset];
  const EffectDataRecord* r = effect_data_find(p.key);
  if (!r) return;
  for (uint32_t i = 0; i < p.layer_count; ++i) {
    const LayerRect& q = p.rect[i];
    uv_rect_init(&layer(p.layer[i]), r->texture.get(), q.u, q.v, p.w, p.h, q.du, q.dv);
  }
}

void effect_overlay_for_character(int32_t object_class, int32_t kind, int32_t variant) {
  for (const CharacterPresets& c : kCharacters) {
    // Arguments are compared by their low byte: a kind of 0x101 matches 1, and a variant of -1
    // becomes 255, which matches just the row that takes any variant.
    if (c.object_class != uint8_t(object_class) || c.kind != uint8_t(kind)) continue;
    if (c.variant >= 0 && c.variant != uint8_t(variant)) continue;
    for (uint32_t i = 0; i < c.count; ++i) effect_overlay_setup(c.first + i);
  }
}

void effect_overlay_draw() {
  const uint32_t c = g_EffectManager.conditions;
  if (c & kCondCaptureFirst) add_capture(&g_PrimLists[kPrimListMain], kFarthestBucket);
  if (c & kCondCaptureSecond) add_capture(&g_PrimLists[kPrimListB], 0);
  if (g_EffectManager.work.overlay_mask) effect_overlay_update();
}

void effect_overlay_update() {
  if (!effect_overlay_layers()) return;
  const uint32_t mask = g_EffectManager.work.overlay_mask;
  // One bit for each layer already linked. It lasts for a single call, so a second call in the
  // same frame would link the rectangles again.
  uint32_t linked = 0;
  for (uint32_t n = 0; n < kOverlayPresets; ++n) {
    if (!(mask & (1u << n))) continue;
    const OverlayPreset& p = kPresets[n];
    const EffectDataRecord* r = effect_data_find(p.key);
    // A preset whose data is not registered is skipped, and its layers stay out of the list unless
    // another requested preset uses them.
    if (!r) continue;
    for (uint32_t i = 0; i < p.layer_count; ++i) {
      UvRect& rect = layer(p.layer[i]);
      rect.texture_set = r->texture;
      // This runs before the link test, so a layer shared by two requested random presets draws
      // twice and keeps the later value. Mask 5, presets 0 and 2, does this for layers 0 and 1.
      if (p.random_dv) {
        rect.dv = random_dv();
        rect.u_accumulator = 0;
      }
      // Linking a rect again would cut the list short at it: a later preset on the same layer
      // only changes its texture.
      if (linked & (1u << p.layer[i])) continue;
      linked |= 1u << p.layer[i];
      uv_rect_link(&g_ScrollLayers, &rect);
    }
  }
}
