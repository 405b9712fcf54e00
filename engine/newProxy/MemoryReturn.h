#pragma once
// Memory the connections of a burst freed goes back to the system once they are gone. The
// allocator keeps what it freed in its arenas (one per thread that allocated), so without this
// the process stays at its peak long after the connections ended.
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <vector>

#include "newProxy/CallerAdmission.h"

namespace engine {

// When, having seen peak connections at once since it last gave memory back, the process now
// has now: once they fell to half or less, and by at least a few hundred.
bool connectionsFellFar(std::size_t peak, std::size_t now);

// Looks at the listeners' open connections, counted together, every period, on context until
// it is shut down; the listeners must outlive that.
void startMemoryReturn(boost::asio::io_context& context, std::vector<CallerAdmission*> listeners,
                       std::chrono::steady_clock::duration period);

}  // namespace engine
