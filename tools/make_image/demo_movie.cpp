/*
 * Makes the title movies' AVI bytes by way of a temporary file. Each picture is computed in RGB
 * from its frame number, converted to YUV 4:2:0 and encoded, with a tenth of a second of sine tone
 * encoded after it. Encoder holds the FFmpeg objects and moves finished packets into the muxer;
 * its destruction closes the output, so the file is read back only after that. A failed step gives
 * empty bytes and sets the error text.
 */
#include "demo_movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <stdlib.h>
#include <unistd.h>

namespace demo_image {
namespace {

constexpr uint8_t kBands[2][4][3] = {
    {{200, 40, 40}, {40, 180, 60}, {40, 60, 200}, {220, 200, 40}},
    {{40, 200, 200}, {200, 40, 180}, {230, 140, 30}, {90, 90, 220}},
};

// The contexts start null so that the destructor can run after a failure at any step; the free
// calls it uses accept null. The streams get no release of their own because they belong to fmt.
struct Encoder {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVFrame* sound = av_frame_alloc();
  SwsContext* sws = nullptr;
  bool opened = false;
  ~Encoder() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_frame_free(&sound);
    av_packet_free(&pkt);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // The handle sits inside fmt, so it must be closed before fmt is freed. Closing also flushes
    // buffered output to the file.
    if (fmt && opened) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
  }
  // Writes the packets the codec has ready, stopping at the first negative result, the usual sign
  // that it wants more input or is fully flushed. Times are rescaled because the muxer may change
  // the stream's time base when the header is written. The write call takes over the packet's data
  // and leaves pkt blank for the next round.
  bool drain(AVCodecContext* c, AVStream* s) {
    while (avcodec_receive_packet(c, pkt) >= 0) {
      av_packet_rescale_ts(pkt, c->time_base, s->time_base);
      pkt->stream_index = s->index;
      if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
    }
    return true;
  }
};

// A temporary file: the AVI muxer wants to seek back to its headers.
std::string scratch_path() {
  char name[] = "/tmp/vdr3_movie_XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

}  // namespace

std::vector<uint8_t> movie_frame_rgb(uint32_t seed, uint32_t frame) {
  std::vector<uint8_t> out(size_t(kMovieWidth) * kMovieHeight * 3);
  // Dividing by the last frame's number puts the square 8 pixels from each side at the ends: sx is
  // 8 at frame 0 and 8 + 29 * 208 / 29 = 216 at frame 29, where the square ends at 248.
  const uint32_t square = 32, sx = 8 + frame * (kMovieWidth - square - 16) / (kMovieFrames - 1);
  const uint32_t sy = kMovieHeight / 2 - square / 2;
  for (uint32_t y = 0; y < kMovieHeight; ++y)
    for (uint32_t x = 0; x < kMovieWidth; ++x) {
      uint8_t* p = &out[(size_t(y) * kMovieWidth + x) * 3];
      // Tested before the ramp, since the square covers columns 8 to 39 in frame 0 and the ramp
      // takes those below 32.
      if (x >= sx && x < sx + square && y >= sy && y < sy + square) {
        p[0] = p[1] = p[2] = 235;
      } else if (x < 32) {
        p[0] = p[1] = p[2] = uint8_t(16 + y * 200 / kMovieHeight);
      } else {
        // Each band is 48 rows high: row 47 gives 188 / 192 = 0 and row 48 gives 1.
        const uint8_t* c = kBands[seed % 2][y * 4 / kMovieHeight];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
      }
    }
  return out;
}

std::vector<uint8_t> movie_avi(const MovieRecipe& recipe, std::string* error) {
  const std::string path = scratch_path();
  std::vector<uint8_t> bytes;
  {
    // The inner scope ends e's life, and so closes the file, before the bytes are read below.
    Encoder e;
    auto fail = [&](const char* what) {
      *error = std::string("movie ") + recipe.path + ": " + what;
      return false;
    };
    auto encode = [&]() -> bool {
      if (avformat_alloc_output_context2(&e.fmt, nullptr, "avi", path.c_str()) < 0) return fail("no AVI muxer");
      const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
      const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
      if (!vcodec || !acodec) return fail("no MPEG-4 or PCM encoder");
      e.video = avcodec_alloc_context3(vcodec);
      e.video->width = int(kMovieWidth);
      e.video->height = int(kMovieHeight);
      e.video->pix_fmt = AV_PIX_FMT_YUV420P;
      e.video->time_base = {1, int(kMovieFps)};
      e.video->gop_size = 10;
      e.video->bit_rate = 800000;
      // This has to be set before the codec is opened, as opening it produces the headers that are
      // then copied into the stream's parameters.
      if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      if (avcodec_open2(e.video, vcodec, nullptr) < 0) return fail("the video encoder refuses");
      e.vs = avformat_new_stream(e.fmt, nullptr);
      avcodec_parameters_from_context(e.vs->codecpar, e.video);
      e.vs->time_base = e.video->time_base;
      e.audio = avcodec_alloc_context3(acodec);
      e.audio->sample_rate = int(kMovieSoundRate);
      e.audio->sample_fmt = AV_SAMPLE_FMT_S16;
      av_channel_layout_default(&e.audio->ch_layout, 1);
      e.audio->time_base = {1, int(kMovieSoundRate)};
      if (avcodec_open2(e.audio, acodec, nullptr) < 0) return fail("the sound encoder refuses");
      e.as = avformat_new_stream(e.fmt, nullptr);
      avcodec_parameters_from_context(e.as->codecpar, e.audio);
      e.as->time_base = e.audio->time_base;
      if (avio_open(&e.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write");
      e.opened = true;
      if (avformat_write_header(e.fmt, nullptr) < 0) return fail("no header");

      e.frame->width = int(kMovieWidth);
      e.frame->height = int(kMovieHeight);
      e.frame->format = AV_PIX_FMT_YUV420P;
      if (av_frame_get_buffer(e.frame, 0) < 0) return fail("no frame");
      e.sws = sws_getContext(int(kMovieWidth), int(kMovieHeight), AV_PIX_FMT_RGB24, int(kMovieWidth),
                             int(kMovieHeight), AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
      if (!e.sws) return fail("no conversion");
      // 22050 / 10 = 2205 samples exactly; a rate that did not divide evenly would let the sound
      // run shorter than the picture.
      const uint32_t per_frame = kMovieSoundRate / kMovieFps;
      e.sound->nb_samples = int(per_frame);
      e.sound->format = AV_SAMPLE_FMT_S16;
      e.sound->sample_rate = int(kMovieSoundRate);
      av_channel_layout_default(&e.sound->ch_layout, 1);
      if (av_frame_get_buffer(e.sound, 0) < 0) return fail("no sound frame");
      for (uint32_t i = 0; i < kMovieFrames; ++i) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        if (av_frame_make_writable(e.frame) < 0 || av_frame_make_writable(e.sound) < 0)
          return fail("frame busy");
        const std::vector<uint8_t> rgb = movie_frame_rgb(recipe.seed, i);
        const uint8_t* src[1] = {rgb.data()};
        const int stride[1] = {int(kMovieWidth * 3)};
        sws_scale(e.sws, src, stride, 0, int(kMovieHeight), e.frame->data, e.frame->linesize);
        e.frame->pts = i;
        if (avcodec_send_frame(e.video, e.frame) < 0 || !e.drain(e.video, e.vs)) return fail("video");
        auto* s = reinterpret_cast<int16_t*>(e.sound->data[0]);
        for (uint32_t k = 0; k < per_frame; ++k) {
          // Time counts from the movie's start, not the frame's, so the sine runs on without a
          // click between frames.
          const double t = double(i * per_frame + k) / kMovieSoundRate;
          s[k] = int16_t(9000 * std::sin(6.283185307179586 * recipe.tone * t));
        }
        // Counted in samples, while the picture's pts counts frames: frame 10 has pts 10 and
        // 22050, both one second.
        e.sound->pts = int64_t(i) * per_frame;
        if (avcodec_send_frame(e.audio, e.sound) < 0 || !e.drain(e.audio, e.as)) return fail("sound");
      }
      // A null frame tells a codec that input has ended, so the drains below get the packets it
      // held back. They must be written before the trailer.
      avcodec_send_frame(e.video, nullptr);
      avcodec_send_frame(e.audio, nullptr);
      if (!e.drain(e.video, e.vs) || !e.drain(e.audio, e.as)) return fail("flush");
      if (av_write_trailer(e.fmt) < 0) return fail("no trailer");
      return true;
    };
    if (!encode()) {
      std::remove(path.c_str());
      return bytes;
    }
  }
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  if (bytes.empty()) *error = std::string("movie ") + recipe.path + ": nothing written";
  return bytes;
}

}  // namespace demo_image
