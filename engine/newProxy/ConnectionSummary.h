#pragma once
// Connections are not logged one by one (a busy or flooded port would fill any log): each
// listener's accepted and refused connections are counted, and every period one line per
// listener that saw any tells the counts.
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <vector>

#include "newProxy/CallerAdmission.h"

namespace engine {

// Runs on context until it is shut down; the listeners must outlive that.
void startConnectionSummary(boost::asio::io_context& context, std::vector<CallerAdmission*> listeners,
                            std::chrono::seconds period);

}  // namespace engine
