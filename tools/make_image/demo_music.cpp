/*
 * Synthesises sound from a function of time and encodes it as an Ogg Vorbis stream in memory. The
 * title music passes its two-tone formula to the general encoder, which feeds samples to libvorbis
 * in pieces, collects the packets into Ogg pages and appends each page to the result.
 */
#include "demo_music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace demo_image {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

std::vector<uint8_t> title_music_ogg() {
  return music_ogg(kMusicRate * kMusicSeconds, 994, [](double t) {
    // The fifth swells and fades once a second, so the tones sound like a chord held.
    const double swell = 0.5 - 0.5 * std::cos(kTwoPi * t);
    // The peaks add up to at most 0.47, well inside the encoder's range of -1 to 1.
    return 0.35 * std::sin(kTwoPi * kMusicTone * t) +
           0.12 * swell * std::sin(kTwoPi * kMusicFifth * t);
  });
}

std::vector<uint8_t> music_ogg(uint32_t frames, int serial,
                               const std::function<double(double)>& sample) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  std::vector<uint8_t> out;
  // On refusal only vi has been set up, so it alone is cleared.
  if (vorbis_encode_init_vbr(&vi, 2, long(kMusicRate), 0.1f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  auto put = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet id, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &id, &comment, &code);
  ogg_stream_packetin(&os, &id);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  // Flushing ends the page after the three headers, as Vorbis in Ogg requires audio to begin on a
  // fresh page.
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) put(page);
  // For 176400 frames this makes 172 pieces of 1024, one of 272, then a pass with n = 0 that marks
  // the end and drains the last blocks before leaving.
  for (uint32_t done = 0;;) {
    const uint32_t n = std::min<uint32_t>(1024, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (uint32_t i = 0; i < n; ++i)
        buf[0][i] = buf[1][i] = float(sample(double(done + i) / kMusicRate));
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page)) put(page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page)) put(page);
  // Cleared in reverse order of setup; vi goes last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace demo_image
