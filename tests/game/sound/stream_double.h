#pragma once
// A double of the stream library: two handles whose status, buffer and sectors a test sets, with
// the calls logged.
#include <string>
#include <vector>

#include "game/sound/stream_channel.h"
#include "sdk/stream_player.h"

namespace streamtest {

// Two handles whose status, buffer and sectors the test sets; the calls are logged.
struct Library {
  AdxtHandle handles[2];
  int32_t status[2] = {};
  int32_t safe = 0;
  int32_t sectors = 0;
  std::vector<std::string> calls;
  int index(AdxtHandle* h) const { return h == &handles[0] ? 0 : 1; }
};
inline Library* g_lib = nullptr;

inline StreamLibrary double_library() {
  StreamLibrary l;
  l.create = [](int32_t, void*, int32_t) -> AdxtHandle* { return nullptr; };
  l.start_afs = [](AdxtHandle* h, int32_t, int32_t file) {
    g_lib->status[g_lib->index(h)] = 3;
    g_lib->calls.push_back("start " + std::to_string(g_lib->index(h)) + " " + std::to_string(file));
  };
  l.stop = [](AdxtHandle* h) {
    g_lib->status[g_lib->index(h)] = 0;
    g_lib->calls.push_back("stop " + std::to_string(g_lib->index(h)));
  };
  l.status = [](AdxtHandle* h) { return g_lib->status[g_lib->index(h)]; };
  l.set_volume = [](AdxtHandle* h, int32_t v) {
    g_lib->calls.push_back("volume " + std::to_string(g_lib->index(h)) + " " + std::to_string(v));
  };
  l.pause = [](AdxtHandle* h, int32_t on) {
    g_lib->calls.push_back("pause " + std::to_string(g_lib->index(h)) + " " + std::to_string(on));
  };
  l.set_reload = [](AdxtHandle*, int32_t) {};
  l.buffered_sectors = [](AdxtHandle*) { return g_lib->sectors; };
  l.buffer_safe = [](AdxtHandle*) { return g_lib->safe; };
  l.ready = [](AdxtHandle*) { return 1; };
  return l;
}

}  // namespace streamtest
