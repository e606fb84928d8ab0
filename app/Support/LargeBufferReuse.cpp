#include "LargeBufferReuse.h"

#include <cstdlib> // defines __GLIBC__ with glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace orvalo {

void keepLargeBuffersForReuse() {
#ifdef __GLIBC__
    constexpr int kMmapThresholdBytes = 4 << 20; // above the largest recognition buffer
    constexpr int kTrimThresholdBytes = 16 << 20;
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
#endif
}

} // namespace orvalo
