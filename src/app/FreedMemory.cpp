#include "app/FreedMemory.h"

// Any C library header defines __GLIBC__ for glibc.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace marrowby {

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace marrowby
