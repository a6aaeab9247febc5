#include "shell/gtk/heap_policy.h"

#include <malloc.h>

namespace pictavo::shell::gtk {

namespace {
// Far below a frame, far above what the toolkit allocates often.
constexpr int kOwnMappingFrom = 1024 * 1024;
}  // namespace

void give_large_blocks_back_when_freed() { (void)mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom); }

void give_free_heap_back() { (void)malloc_trim(0); }

}  // namespace pictavo::shell::gtk
