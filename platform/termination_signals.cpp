/*
 * Turns SIGTERM and SIGHUP into calls on the event loop through a self-pipe. The signal handler
 * writes the signal number as one byte into a file-scope pipe. A QSocketNotifier on the read end
 * wakes the loop, and Deliver drains the bytes and calls the stored handler. The pipe lives in a
 * global because a signal handler cannot reach the object.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace plenvu {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
int g_pipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the code it interrupted.
void OnSignal(int number) {
  const int saved = errno;
  // Both handled signal numbers are small enough to fit in one byte.
  const unsigned char byte = static_cast<unsigned char>(number);
  (void)!::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls that the signal interrupted instead of making them fail with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> handler) : handler_(std::move(handler)) {
  // O_NONBLOCK keeps the handler's write from blocking on a full pipe and ends Deliver's read loop
  // once the pipe is empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default effect
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Deliver);
  SetHandler(OnSignal);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  // The default action is restored before the pipe is closed, so a late signal cannot write to a
  // closed descriptor.
  SetHandler(SIG_DFL);
  delete notifier_;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::Deliver() {
  unsigned char byte = 0;
  int last = 0;
  while (::read(g_pipe[0], &byte, 1) == 1) last = byte;
  // Several pending signals collapse into one call with the last number read; 0 means nothing was
  // read.
  if (last != 0 && handler_) handler_(last);
}

}  // namespace plenvu
