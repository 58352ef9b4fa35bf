// The picture list, apart from the rest of the module: the resource manager's tests put their
// own recorder in place of bg_push.
#include "diag/dbg_output.h"
#include "game/stage/background.h"
#include "game/stage/stage_services.h"

int32_t bg_push(uint32_t data, uint32_t size) {
  BgState& s = g_BgState;
  if (data == 0 || size == 0) {
    if (!s.reported_bad) DbgReportError(kBgModule, kBgLineBadPicture);
    s.reported_bad = true;
    return -1;
  }
  if (s.count >= kBgPictures) {
    if (!s.reported_full) DbgReportError(kBgModule, kBgLineListFull);
    s.reported_full = true;
    return -1;
  }
  s.data[s.count] = data;
  s.size[s.count] = size;
  return int32_t(s.count++);
}

void bg_clear() {
  BgState& s = g_BgState;
  for (uint32_t i = 0; i < kBgPictures; ++i) s.data[i] = 0;
  s.count = 0;
}
