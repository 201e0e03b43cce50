// The signals that end the program from outside (SIGTERM, SIGINT, SIGHUP),
// turned into a Qt signal of the event loop, so that the program ends the
// way a close does: the child ended, the run folder removed.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qelgui {

class EndSignals : public QObject {
  Q_OBJECT
 public:
  // One watcher for the process; its handlers stay until it is destroyed.
  explicit EndSignals(QObject* parent = nullptr);
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  bool isWatching() const { return notifier != nullptr; }

 signals:
  void received(int signalNumber);

 private:
  void readSignal();
  QSocketNotifier* notifier = nullptr;
};

}  // namespace qelgui
