#include "core/allocator_settings.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace core {

void settle_allocator() {
#if defined(__GLIBC__)
  // Blocks of a quarter MB and more (a page of cells, a year of keys) come from the system and go
  // back to it when freed; the default threshold grows after the first such free and then keeps
  // them inside the arenas.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace core
