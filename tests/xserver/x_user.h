#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace plenvu {

// A person at the screen: each step waits for what it needs to see, then acts.
// The steps run from a timer, one check a tick and never waiting themselves,
// so they go on while the program sits in the modal loops of its dialogs.
// A step that waits in vain gives up the whole script, and from then on every
// modal window is closed, so the program's call returns and the test can say
// where it got stuck.
class UserSteps {
 public:
  using Check = std::function<bool()>;
  using Act = std::function<void()>;

  UserSteps() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }

  void Then(std::string what, Check when, Act act) { steps_.push_back({std::move(what), std::move(when), std::move(act)}); }
  // Begins; the program's call goes right after.
  void Start() {
    clock_.start();
    timer_.start();
  }
  bool Done() const { return steps_.empty(); }
  // The step waited for in vain, "" when none.
  const std::string& Stuck() const { return stuck_; }

 private:
  struct Step {
    std::string what;
    Check when;
    Act act;
  };

  void Tick() {
    if (!stuck_.empty()) {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    if (steps_.empty()) return timer_.stop();
    if (steps_.front().when()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step.act();
      clock_.restart();
    } else if (clock_.elapsed() > 10000) {
      stuck_ = steps_.front().what;
    }
  }

  std::deque<Step> steps_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::string stuck_;
};

}  // namespace plenvu
