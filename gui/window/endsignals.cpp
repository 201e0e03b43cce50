/*
 * A signal handler writes the signal's number as one byte into a socket pair; a notifier on the
 * other end wakes the event loop, where readSignal() emits it. The pair and the former signal
 * actions are shared by the whole process, so one watcher at a time holds them.
 */
#include "gui/window/endsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gui/core/log.h"

namespace qelgui {

namespace {

int pipeEnds[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[3];

// Only async-signal-safe work here: the number goes through the socket.
extern "C" void onEndSignal(int sig) {
  // The write may change errno, which the interrupted code may still have to read.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(pipeEnds[0], &byte, 1);
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
  if (pipeEnds[0] >= 0) {
    logWarning({"EndSignals. A second watcher is not made."});
    return;
  }
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
    logWarning({"EndSignals. No socket for the end signals:", std::strerror(errno)});
    pipeEnds[0] = pipeEnds[1] = -1;
    return;
  }
  ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &EndSignals::readSignal);
  // Handlers come last: they need the open socket.
  for (int i = 0; i < 3; ++i) {
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &sa, &previous[i]);
  }
}

EndSignals::~EndSignals() {
  // Without a notifier this object set up nothing; the socket may be another watcher's.
  if (notifier == nullptr) return;
  // Restored before the close, so no handler writes to a closed descriptor.
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
  delete notifier;
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::readSignal() {
  unsigned char byte = 0;
  if (::read(pipeEnds[1], &byte, 1) != 1) return;
  emit received(byte);
}

}  // namespace qelgui
