#pragma once

namespace marrowby {

// Hands back to the system the memory the C library kept from allocations freed so far. A long
// load a user started (a period of records, an export's month, another day of the review) frees
// most of what it read once it ends, and glibc keeps that memory for later allocations, in the
// middle of its heaps too, where it never returns it by itself. The call walks the free lists:
// make it after such a load, never on a periodic path.
void releaseFreedMemory();

} // namespace marrowby
