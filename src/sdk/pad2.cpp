#include "sdk/pad2.h"

#include <cstring>

#include "diag/dbg_output.h"

namespace {
constexpr const char* kModule = "libpad2";
Pad2Source* g_source = nullptr;
}  // namespace

void Pad2SetSource(Pad2Source* source) { g_source = source; }

int32_t Pad2OpenPort(const Pad2Socket*, void*) { return 1; }

int32_t Pad2GetState(int32_t) { return 1; }

int32_t Pad2GetButtonInfo(int32_t, uint8_t* out) {
  std::memset(out, 0xFF, 4);
  return 4;
}

int32_t Pad2GetButtonInfoAlt(int32_t, uint8_t* out) {
  std::memset(out, 0xFF, 4);
  return 4;
}

int32_t Pad2Read(int32_t, uint8_t* out) {
  // Without a source the idle record stands in: the bytes that read as nothing pressed
  // and centred sticks, not 0xFF (every button pressed, sticks at 255 once inverted).
  InputPadRecord idle = {0, 128, 128, 128, 128, {}};
  std::memcpy(out, &idle, sizeof idle);
  if (g_source) g_source->GetPadRecord(out);
  out[0] = uint8_t(~out[0]);
  out[1] = uint8_t(~out[1]);
  out[6] = out[7] = 128;
  std::memset(out + 8, 0, 10);
  return kPad2DataLength;
}

int32_t Pad2SendActuatorData(int32_t, int32_t, const uint8_t*, int32_t) { return 0; }

int32_t Pad2InitUnimplemented() {
  DbgReportOnce(kModule, 22);
  return 0;
}
