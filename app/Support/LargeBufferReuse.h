#pragma once

namespace orvalo {

/// Makes the allocator keep freed buffers of up to a few MiB for reuse instead
/// of handing them back to the system. Listening builds buffers of 0.4 to 0.8 MB
/// on the UI thread for every recognition; mapped afresh each time, their pages
/// fault in again, which stalled the event loop for several ms per recognition.
/// Process-wide and idempotent; does nothing where the allocator is not glibc's.
void keepLargeBuffersForReuse();

} // namespace orvalo
