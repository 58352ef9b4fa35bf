/*
 * Reports an empty sorted list: returns 0 and leaves the array untouched.
 */
#include "game/screenfx/screenfx_services.h"

int32_t screfc_list_sorted(PostEffectModule**) { return 0; }
