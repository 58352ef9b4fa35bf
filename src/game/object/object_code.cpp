/*
 * Gives functions stable indices that objects can store, since entries are never moved or removed.
 */
#include "game/object/object_code.h"

#include "diag/dbg_output.h"

namespace {
ObjCodeFn g_code[kObjCodeCapacity];  // entry 0 stays empty
uint32_t g_code_count = 1;
}  // namespace

ObjCode obj_code_register(ObjCodeFn fn) {
  if (fn == nullptr) return 0;
  // Searching first lets a known function resolve even when the table is full.
  for (uint32_t i = 1; i < g_code_count; ++i)
    if (g_code[i] == fn) return i;
  if (g_code_count == kObjCodeCapacity) {
    DbgReportOnce("object_code", __LINE__);
    return 0;
  }
  g_code[g_code_count] = fn;
  return g_code_count++;
}

// Index 0 passes the bound but reads the empty entry.
ObjCodeFn obj_code_fn(ObjCode code) { return code < g_code_count ? g_code[code] : nullptr; }

void obj_code_call(ObjCode code, GameObject* object) {
  if (ObjCodeFn fn = obj_code_fn(code)) fn(object);
}
