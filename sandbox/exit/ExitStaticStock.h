#pragma once
// The exit's view of the stand-in service's static stock: a static user-name form passes only
// for an IP its account holds, and a taken IP's own direct-connection credentials open it.
#include <memory>

#include "ExitServer.h"
#include "StaticStock.h"

namespace sandbox {

void useStaticStock(ExitOptions& options, std::shared_ptr<const StaticStock> stock);

}  // namespace sandbox
