#pragma once
// The object code table: the functions that 32-bit fields of objects name (hooks, callbacks).
// A field holds the function's index; 0 names nothing.
#include <cstdint>

struct GameObject;
using ObjCode = uint32_t;
using ObjCodeFn = void (*)(GameObject* object);

inline constexpr uint32_t kObjCodeCapacity = 1024;

// The index of fn, registering it on first sight; 0 for null or a full table (reported once).
ObjCode obj_code_register(ObjCodeFn fn);
// The function an index names, or null for 0 and unknown indices.
ObjCodeFn obj_code_fn(ObjCode code);
// Calls the named function with the object; nothing for 0 and unknown indices.
void obj_code_call(ObjCode code, GameObject* object);
