// Pictures and height maps from PNG bytes. The chunk checksums are mended before the decode, so
// that mutations of the header and data reach the decoder instead of its checksum test; the
// normals of a small picture are computed as a height map's would be.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/gpu/texture_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png(data, data + size);
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length =
        uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (length > png.size() - at - 12) break;
    const uint32_t crc = uint32_t(crc32(0, png.data() + at + 4, length + 4));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  const gpu::Picture picture = gpu::decode_png(png.data(), png.size());
  if (picture.pixels.size() != size_t(picture.width) * picture.height) __builtin_trap();
  if (picture.width && picture.width * picture.height <= 4096) {
    std::vector<uint32_t> normals(picture.pixels.size());
    gpu::compute_normals(picture.pixels.data(), picture.width, picture.height,
                         gpu::HeightChannel(size % 5), 2.0f, gpu::normal_map::kComputeOcclusion,
                         normals.data());
  }
  return 0;
}
