// Message log of the front end: every qDebug/qWarning/qCritical/qFatal
// message is routed through logOutput() into the global log gLog, which
// keeps the lines in memory and appends them to the log file.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <initializer_list>
#include <string>

namespace qelgui {

struct LogMessage {
  enum Type { Info = 1, Warning = 2, Error = 3 };
  int type = Info;
  QString text;
  QDateTime time;
};

class Log : public QObject {
  Q_OBJECT
 public:
  explicit Log(const QString& file = QString(), QObject* parent = nullptr);
  ~Log() override;

  void setLogFile(const QString& file);
  QString getLogFile() const { return logFile; }
  void consoleOutput(bool on) { console = on; }
  bool isConsoleOutput() const { return console; }

  void writeToFile(const LogMessage& message);
  void doCheck(int type, bool force);
  void flush();

  QString getData() const;
  QString getDataHtml() const;
  const QList<LogMessage>& getMessages() const { return messages; }

  void addInfo(const QString& s) { add(LogMessage::Info, s.toUtf8()); }
  void addWarning(const QString& s) { add(LogMessage::Warning, s.toUtf8()); }
  void addError(const QString& s) { add(LogMessage::Error, s.toUtf8()); }
  void addInfo(QTextStream& s) { addInfo(s.readAll()); }
  void addWarning(QTextStream& s) { addWarning(s.readAll()); }
  void addError(QTextStream& s) { addError(s.readAll()); }
  void addInfo(std::string s) { add(LogMessage::Info, cut(s)); }
  void addWarning(std::string s) { add(LogMessage::Warning, cut(s)); }
  void addError(std::string s) { add(LogMessage::Error, cut(s)); }
  void addInfo(int v) { addInfo(QString::number(v)); }
  void addWarning(int v) { addWarning(QString::number(v)); }
  void addError(int v) { addError(QString::number(v)); }
  void addInfo(double v) { addInfo(QString::number(v, 'g', 6)); }
  void addWarning(double v) { addWarning(QString::number(v, 'g', 6)); }
  void addError(double v) { addError(QString::number(v, 'g', 6)); }
  void addInfo(char c) { add(LogMessage::Info, QByteArray(1, c)); }
  void addWarning(char c) { add(LogMessage::Warning, QByteArray(1, c)); }
  void addError(char c) { add(LogMessage::Error, QByteArray(1, c)); }
  void addInfo(const char* s) { add(LogMessage::Info, QByteArray(s)); }
  void addWarning(const char* s) { add(LogMessage::Warning, QByteArray(s)); }
  void addError(const char* s) { add(LogMessage::Error, QByteArray(s)); }

  template <typename T>
  Log& operator<<(T&& v) {
    addInfo(std::forward<T>(v));
    return *this;
  }

 signals:
  void logUpdated();
  void warning();

 public slots:
  void clear() { messages.clear(); openInfo = openWarning = openError = -1; }

 private:
  static QByteArray cut(const std::string& s) { return QByteArray(s.c_str()); }
  void add(int type, const QByteArray& bytes);

  bool console = true;
  QString logFile;
  QByteArray infoBuffer, warningBuffer, errorBuffer;
  QList<LogMessage> messages;
  int openInfo = -1, openWarning = -1, openError = -1;
  QElapsedTimer lastUpdate;
};

// The one log of the program.
extern Log gLog;

// The message handler that main() installs.
void logOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Forgets the last accepted message (tests use it to start from a clean state).
void resetLastLogMessage();

// A mark of the log's end, and the warnings and errors (trimmed) logged after
// a mark: what went wrong in an operation, for the box that reports it.
qsizetype logMark();
QStringList problemsSince(qsizetype mark);

// Problems as a box shows them, however many there are: at most three of
// each kind (lines that differ only in their numbers and quoted names) and
// at most twelve in all, in their order; a line after them counts the others
// of that kind, and a last line those of the kinds left out, for the log
// holds every one.
QStringList boundedProblems(const QStringList& problems);

// One item of a diagnostic message. Literals stand as they are, text values
// are quoted, numbers are written in decimal; every item is followed by one
// blank, as the platform's debug stream composes its messages.
class MsgItem {
 public:
  MsgItem(const char* literal) : text_(QString::fromUtf8(literal)) {}
  MsgItem(const QString& value) : text_(QLatin1Char('"') + value + QLatin1Char('"')) {}
  MsgItem(int v) : text_(QString::number(v)) {}
  MsgItem(unsigned v) : text_(QString::number(v)) {}
  MsgItem(qint64 v) : text_(QString::number(v)) {}
  MsgItem(double v) : text_(QString::number(v, 'g', 6)) {}
  static MsgItem plain(const QString& s) {
    MsgItem m("");
    m.text_ = s;
    return m;
  }
  const QString& text() const { return text_; }

 private:
  QString text_;
};

QString composeMessage(std::initializer_list<MsgItem> items);

void logDebug(std::initializer_list<MsgItem> items);
void logWarning(std::initializer_list<MsgItem> items);
void logCritical(std::initializer_list<MsgItem> items);
[[noreturn]] void logFatal(const QString& text);

}  // namespace qelgui
