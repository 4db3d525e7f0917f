#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace plenvu {

// Log-out, shutdown and a closed terminal (SIGTERM, SIGHUP) end the program
// through its event loop, where it may still write its settings: the signal
// handler only writes the signal's number to a pipe, and `handler` runs from
// the loop once the pipe is readable. While no such object exists the signals
// have their default effect. One at a time.
class TerminationSignals : public QObject {
 public:
  explicit TerminationSignals(std::function<void(int)> handler);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Deliver();

  std::function<void(int)> handler_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace plenvu
