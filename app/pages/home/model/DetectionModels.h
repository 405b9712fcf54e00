#pragma once
// Rows of a detection run and of the detection-target list; built by the application only.
#include <boost/json/object.hpp>

#include <cstdint>
#include <string>
#include <utility>

#include "pages/home/model/LineModel.h"

namespace app {

struct LastIspLineModel {
  LastIspLineModel(std::string port, LineModel line) : port(std::move(port)), line(std::move(line)) {}

  std::string port;  // the local port of the row
  LineModel line;    // the line tested on that port

  // Local, changed by the detection run.
  std::int64_t detectState = 0;   // 0 awaiting, 1 testing, 2 finished, 3 stopped
  std::int64_t detectResult = 0;  // 0 failed or not deducted, 1 successful or deducted
  bool isStopping = false;        // Stop was pressed while this row was testing
  // Why the row's line failed: the engine's code and message (or the request's failure), and
  // the IP its port still carries from before ("" when none).
  std::int64_t failureCode = 0;
  std::string failure;
  std::string keptIp;

  boost::json::object toJson() const;
};

struct DetectURLModel {
  std::int64_t type = 0;  // 0 a target host, 1 the "Search history" header, 2 the "Recommend" header
  std::string url;        // the host, or the header's text
  std::int64_t canDeleted = 0;  // 1 for a host the user added

  boost::json::object toJson() const;
};

}  // namespace app
