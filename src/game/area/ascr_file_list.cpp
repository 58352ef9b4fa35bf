#include "game/area/ascr_file_list.h"

#include "diag/dbg_output.h"
#include "sdk/file_names.h"

int32_t ascr_file_number(const char* name) {
  const int32_t id = FileNameLookup(name);
  if (id < 0) DbgReportOnce("ascr_file_list", __LINE__);  // a script names a file the disc lacks
  return id;
}
