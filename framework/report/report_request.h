#pragma once

#include <functional>
#include <string>

namespace plenvu {

// What every report writer needs besides the table and the file name.
struct TReportRequest {
  std::string title;     // may hold several lines separated by tab or carriage return
  std::string date;      // "yyyy-MM-dd" for a "Raport z dnia" line; empty for none
  std::string footer;    // may be empty
  std::string appTitle;  // the application title shown in HTML and XML heads
};

// Yes/no question asked by a writer (the XML style sheet); true means yes.
using TAskYesNo = std::function<bool(const std::string& question)>;

}  // namespace plenvu
