// libFuzzer target over the texture cache and its conversions: a list of operations, each an
// op byte and its fixed-size arguments (missing bytes read as 0), as the GS emulation and the
// game reach the cache: IMAGE uploads of input bytes in any format, binds of any TEX0 (which
// convert), palettes, local transfers, clears, released memory, queued textures and frame
// starts, and the device lost and made again. The uploaded bytes keep the GIF interpreter's
// promise: everything the cache is told about is readable console memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "emu/gif/gif.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/pixel_format.h"
#include "emu/memory/console_memory.h"
#include "emu/texture/gs_layout.h"
#include "emu/texture/texture_cache.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_texture_cache.h"
#include "platform/gpu/recording_device.h"

namespace {

constexpr uint32_t kArea = 0x00100000;
// 128 KiB of pixels an input, shared by its uploads: the cache keeps two copies of each, copies
// run slowly under the sanitizer, and every size and place in GS memory is reached with fewer
// rows all the same.
constexpr uint32_t kAreaSize = 0x00020000;
constexpr int kMaxOps = 48;
constexpr uint8_t kDeviceLost = 0xff;
constexpr uint8_t kPsms[] = {gs::kPsmCt32, gs::kPsmCt24, gs::kPsmCt16, gs::kPsmCt16s, gs::kPsmT8,
                             gs::kPsmT4,   gs::kPsmT8h,  gs::kPsmT4hl, gs::kPsmT4hh,  gs::kPsmZ32,
                             gs::kPsmZ24,  gs::kPsmZ16,  gs::kPsmZ16s};

using fuzz::Reader;

// A PSM from the table, or (bit 7) any six-bit value.
uint32_t psm(uint8_t b) { return b & 0x80 ? b & 0x3f : kPsms[b % sizeof kPsms]; }

std::unique_ptr<gpu::RecordingDevice> g_device;
std::unique_ptr<TextureCache> g_cache;
// The end of the area's bytes an input may have written, cleared before the next input.
uint32_t g_dirty_end = kArea + kAreaSize;

void upload(TextureCache& cache, Reader& in, uint32_t& next) {
  const GsBitbltbuf bb{uint64_t(in.take(2) & 0x3fff) << 32 | uint64_t(in.take(1) & 63) << 48 |
                       uint64_t(psm(uint8_t(in.take(1)))) << 56};
  uint32_t rrw = uint32_t(in.take(2) & 0x7ff), rrh = uint32_t(in.take(2) & 0x7ff);
  const uint32_t key0 = uint32_t(in.take(4)), key1 = uint32_t(in.take(4));
  const uint64_t bpp = MiscBitsPerPixel(bb.dpsm());
  const uint64_t row = bpp * std::max(bb.dbw() * 64, gs::GsMinUploadWidth(bb.dpsm())) / 8;
  const uint64_t image_row = bpp * rrw / 8;
  const uint64_t most = std::max(row, image_row);
  const uint64_t room = kArea + kAreaSize - next;
  if (most && rrh * most > room) rrh = uint32_t(room / most);
  const uint64_t buffer_bytes = row * rrh, image_bytes = image_row * rrh;
  // The pixels: as many input bytes as the image takes, the rest of the area stays zero.
  const size_t n = size_t(std::min<uint64_t>(image_bytes, in.n));
  std::memcpy(emu::to_ptr<uint8_t>(next), in.p, n);
  in.p += n;
  in.n -= n;
  cache.TexCacheAdd(bb, rrw, rrh, next, uint32_t(buffer_bytes), uint32_t(image_bytes), key0, key1,
                    0);
  // The next upload's pixels follow this one's, as in a packet: an input's uploads share the
  // area instead of each copying megabytes of it.
  const uint64_t used = std::max<uint64_t>(n, std::max(buffer_bytes, image_bytes));
  next = uint32_t(std::min<uint64_t>(kArea + kAreaSize, (next + used + 15) & ~15ull));
  g_dirty_end = std::max(g_dirty_end, next);
}

void local_transfer(TextureCache& cache, Reader& in) {
  GsRegisterFile& r = EmuGsRegisters();
  r.bitbltbuf.raw = in.take(8);
  r.trxpos.raw = in.take(8);
  r.trxreg.raw = in.take(8);
  switch (in.take(1) % 3) {
    case 0:
      cache.TexVramCopy();
      break;
    case 1:
      cache.TexVramScroll();
      break;
    default:
      cache.TexCopyFrame();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One cache and its device textures for the run, emptied after each input: a new one per
  // input, with its block table and fallback texture, cost more than most inputs.
  fuzz::make_texture_cache(g_device, g_cache);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zero_console(kArea, g_dirty_end);
  g_dirty_end = kArea;
  EmuGsRegisters() = GsRegisterFile{};
  TextureCache* cache = g_cache.get();
  if (!cache) return 0;
  g_texture_cache = cache;
  Reader in{data, size};
  uint32_t next = kArea;
  bool device_made = false;
  for (int op = 0; op < kMaxOps && !in.empty(); ++op) {
    uint8_t nop = 0, target = 0;
    const uint8_t code = uint8_t(in.take(1));
    // The device lost and made again (the records stay and convert anew) by one code only, at
    // most once an input: making the fallback texture costs more than the other operations.
    if (code == kDeviceLost) {
      if (!device_made) {
        device_made = true;
        cache->OnDeviceDestroyed();
        cache->OnDeviceCreated(g_device.get());
      }
      continue;
    }
    switch (code % 10) {
      case 0:
        upload(*cache, in, next);
        break;
      case 1: {
        const uint64_t tex0 = in.take(8);
        cache->TexUpload(GsTex0{tex0}, uint32_t(in.take(1) & 1), &nop, &target);
        break;
      }
      case 2:
        cache->TexBindPalette(GsTex0{in.take(8)});
        break;
      case 3:
        cache->TexBeginFrame();
        break;
      case 4:
        local_transfer(*cache, in);
        break;
      case 5: {
        const uint32_t k0 = uint32_t(in.take(4)), k1 = uint32_t(in.take(4));
        if (k0 & 1)
          cache->TexClear1(k0, k1);
        else
          cache->TexClear2(0, 0, k1 & 0x3fff);
        break;
      }
      case 6: {
        const uint32_t from = kArea + uint32_t(in.take(3) % kAreaSize);
        TexReleaseMemoryRange(from, from + uint32_t(in.take(3)));
        break;
      }
      case 7: {
        const uint32_t record[2] = {uint32_t(in.take(4)), uint32_t(in.take(4))};
        cache->TexQueuePrepare(record);
        break;
      }
      case 8: {
        const uint32_t flag = uint32_t(in.take(1) % 5);
        cache->TexSetTargetFlag(flag);
        if (cache->TexTestTargetFlag(flag)) cache->TexClearTargetFlag(flag);
        break;
      }
      default: {
        gpu::Texture* t = nullptr;
        cache->TexEnumTexture(uint32_t(in.take(1)), &t);
        break;
      }
    }
  }
  g_texture_cache = nullptr;
  cache->Destroy();
  g_device->clear_log();
  return 0;
}
