#include "platform/base/processor_count.h"

// The browser page runs on its one main thread: the raster work is never split.
int UsableProcessorCount() { return 1; }
