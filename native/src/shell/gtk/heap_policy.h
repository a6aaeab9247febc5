#pragma once
// How the C library's heap treats the program's large blocks (frames are 8 MB at 1080p, 33 MB
// at 4K). By default glibc raises its threshold for mapping blocks of their own after the first
// large free, so later frames come from the heap and stay with the process once freed: a day of
// captures would keep hundreds of megabytes. A fixed threshold keeps every large block mapped
// on its own and given back to the system when freed.

namespace pictavo::shell::gtk {

// Before any large allocation; fixing the threshold also stops glibc's own adjustment of it.
void give_large_blocks_back_when_freed();

// Hands the free memory of every heap back to the system: for when a run of work has ended.
void give_free_heap_back();

}  // namespace pictavo::shell::gtk
