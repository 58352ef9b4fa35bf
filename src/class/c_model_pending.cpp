/*
 * Defines model_chunk_unrelocate as a no-op that ignores its argument.
 */
#include "class/c_model.h"

void model_chunk_unrelocate(uint32_t) {}
