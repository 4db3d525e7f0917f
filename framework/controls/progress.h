#pragma once

#include <memory>
#include <string>

class QWidget;

namespace plenvu {

class TQelGauge;

// A gauge in its own small borderless window that stays above the others, so a
// long pass can show its progress without a window of its own. It opens at
// once, centred on `owner` (or on the screen without one), and closes when
// destroyed.
class TProgress {
 public:
  explicit TProgress(QWidget* owner = nullptr);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // Progress plus one, shown at once: the pass does not return to the event loop.
  void StepIt();
  void SetProgress(int position);  // shown at once, like StepIt
  int Progress() const;
  void SetMaximum(int maximum);
  void SetAddText(const std::string& text);  // the prefix, e.g. "HDR: "

  TQelGauge& Gauge() { return *gauge_; }
  QWidget& Form() { return *form_; }

  static constexpr int kWidth = 145, kHeight = 22;

 private:
  std::unique_ptr<QWidget> form_;
  TQelGauge* gauge_;  // owned by form_
};

// The engine's long passes ask for progress by start, step and end; this keeps
// the one window between them, so the engine host only forwards the calls.
class ProgressRunner {
 public:
  explicit ProgressRunner(QWidget* owner) : owner_(owner) {}
  void Start(const std::string& caption, int maximum);
  void Step(int position);  // ignored when no pass is running
  void End();
  TProgress* Current() { return progress_.get(); }

 private:
  QWidget* owner_;
  std::unique_ptr<TProgress> progress_;
};

}  // namespace plenvu
