/*
 * Turns logged bytes into lines, keeps the lines in memory and appends finished lines that have
 * text to the log file. The add functions fill one of three buffers, and doCheck() moves that
 * buffer into the message list, writes to the file and emits the signals. Qt's messages come in
 * through logOutput(), which lets one thread in at a time and drops immediate repeats. logMark()
 * and problemsSince() bracket an operation on the same list, and boundedProblems() shortens their
 * result for display.
 */
#include "gui/core/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QMutexLocker>
#include <cstdio>
#include <cstdlib>

namespace qelgui {

Log gLog;

namespace {
QMutex _logMutex;
// The last accepted message, without its newline; guarded by _logMutex.
QString _lastLogOut;
}  // namespace

Log::Log(const QString& file, QObject* parent) : QObject(parent) {
  messages.clear();
  if (!file.trimmed().isEmpty()) setLogFile(file);
  lastUpdate.start();
}

Log::~Log() { flush(); }

void Log::add(int type, const QByteArray& bytes) {
  switch (type) {
    case LogMessage::Warning: warningBuffer.append(bytes); break;
    case LogMessage::Error: errorBuffer.append(bytes); break;
    default: infoBuffer.append(bytes); break;
  }
  doCheck(type, false);
}

void Log::setLogFile(const QString& file) {
  const QString name = file.trimmed();
  if (name == logFile) return;
  logFile = name;
  if (logFile.isEmpty()) return;
  QFile f(logFile);
  // WriteOnly alone empties an existing file, so Append is needed to keep the lines already there.
  const QIODevice::OpenMode mode = f.exists() ? (QIODevice::WriteOnly | QIODevice::Append) : QIODevice::WriteOnly;
  if (!f.open(mode)) return;
  f.write(QByteArray(100, '-') + "\r\n");
  f.close();
  // Everything still in memory goes below the separator with its original time, so messages logged
  // before the file was named are in it too.
  for (const LogMessage& m : messages) writeToFile(m);
}

// The file is opened and closed for each line, so a finished line does not wait in a buffer of
// this program when logOutput() aborts. If the file cannot be opened, the line stays in memory
// only.
void Log::writeToFile(const LogMessage& message) {
  if (logFile.isEmpty() || message.text.isEmpty()) return;
  QFile f(logFile);
  const QIODevice::OpenMode mode = f.exists() ? (QIODevice::WriteOnly | QIODevice::Append) : QIODevice::WriteOnly;
  if (!f.open(mode)) return;
  // The parts go in through one arg() call, so a "%1" inside the message text is not taken for a
  // placeholder.
  const char* level = message.type == LogMessage::Warning ? "WRN" : message.type == LogMessage::Error ? "ERR" : "INF";
  // The process number tells the lines of front ends that share the log apart.
  const QString line = QStringLiteral("%1 %2 %3\t%4\r\n")
                           .arg(message.time.toString(QStringLiteral("yyMMdd hh:mm:ss")),
                                QString::number(QCoreApplication::applicationPid()), QLatin1String(level),
                                message.text);
  f.write(line.toUtf8());
  f.close();
}

// *open is the index in messages of this type's unfinished line, or -1 when there is none, so a
// line may arrive in pieces while other types log in between. Adding "ab" and later "c\n" as Info
// gives one message "abc" with the time of the first piece.
void Log::doCheck(int type, bool force) {
  QByteArray* buffer = &infoBuffer;
  int* open = &openInfo;
  if (type == LogMessage::Warning) {
    buffer = &warningBuffer;
    open = &openWarning;
  } else if (type == LogMessage::Error) {
    buffer = &errorBuffer;
    open = &openError;
  } else {
    type = LogMessage::Info;
  }
  if (type == LogMessage::Warning || type == LogMessage::Error) emit warning();

  LogMessage tmpl;
  tmpl.type = type;
  tmpl.time = QDateTime::currentDateTime();
  bool completed = false;
  for (char byte : std::as_const(*buffer)) {
    if (*open < 0) {
      messages.append(tmpl);
      *open = static_cast<int>(messages.size()) - 1;
    }
    if (byte == '\n') {
      writeToFile(messages[*open]);
      *open = -1;
      completed = true;
    } else if (byte != '\r') {
      // The cast keeps bytes above 127 from turning negative where char is signed: 0xE9 becomes
      // U+00E9.
      messages[*open].text.append(QChar(static_cast<unsigned char>(byte)));
    }
  }
  if (force && *open >= 0) writeToFile(messages[*open]);
  buffer->clear();
  // A finished line is announced at once, an unfinished one only when the last signal is more than
  // 500 ms old.
  if (lastUpdate.elapsed() > 500 || completed) {
    emit logUpdated();
    lastUpdate.restart();
  }
}

void Log::flush() {
  doCheck(LogMessage::Info, true);
  doCheck(LogMessage::Warning, true);
  doCheck(LogMessage::Error, true);
}

QString Log::getData() const {
  QString out;
  for (const LogMessage& m : messages) out += m.text + QLatin1Char('\n');
  return out;
}

QString Log::getDataHtml() const {
  QString out = QStringLiteral("<html><body><basefont size=\"10\" color=\"black\"><table border=0 cellspacing=2>");
  for (const LogMessage& m : messages) {
    const QString colour = m.type == LogMessage::Warning ? QStringLiteral("<font color = blue>")
                           : m.type == LogMessage::Error ? QStringLiteral("<font color = red>")
                                                          : QStringLiteral("<font color = black>");
    out += QStringLiteral("<tr><td>%3</td><td>&nbsp;%1%2</font></td></tr>")
               .arg(colour, m.text, m.time.toString(QStringLiteral("hh:mm:ss")));
  }
  out += QStringLiteral("</table></body></html>");
  return out;
}

void resetLastLogMessage() {
  QMutexLocker lock(&_logMutex);
  _lastLogOut.clear();
}

qsizetype logMark() {
  gLog.flush();
  return gLog.getMessages().size();
}

QStringList problemsSince(qsizetype mark) {
  gLog.flush();
  QStringList out;
  const QList<LogMessage>& messages = gLog.getMessages();
  // The list may be shorter than the mark if clear() ran in between; the loop then finds nothing.
  for (qsizetype i = std::min(mark, messages.size()); i < messages.size(); ++i)
    if (messages[i].type != LogMessage::Info) out << messages[i].text.trimmed();
  return out;
}

QStringList boundedProblems(const QStringList& problems) {
  constexpr int kPerKind = 3, kInAll = 12;
  // Two problems are of one kind when they match after this replacement: both 'row 7 of "a"' and
  // 'row 12 of "b"' become 'row # of #'.
  static const QRegularExpression variable(QStringLiteral("\"[^\"]*\"|[0-9]+"));
  QStringList kinds;
  kinds.reserve(problems.size());
  QHash<QString, qsizetype> count;
  for (const QString& p : problems) {
    kinds << QString(p).replace(variable, QStringLiteral("#"));
    ++count[kinds.last()];
  }
  const QLocale english(QLocale::English);
  const QString log = gLog.getLogFile();
  const QString where = log.isEmpty() ? QStringLiteral("the log lists every one")
                                      : QStringLiteral("the log \"%1\" lists every one").arg(log);
  QStringList out;
  QHash<QString, int> shown;
  qsizetype listed = 0, countedAbove = 0;
  for (qsizetype i = 0; i < problems.size() && listed < kInAll; ++i) {
    int& n = shown[kinds[i]];
    if (n >= kPerKind) continue;
    ++n;
    ++listed;
    out << problems[i];
    // Five problems of one kind give three lines and "2 more", written right after the third.
    const qsizetype more = count.value(kinds[i]) - kPerKind;
    if (n == kPerKind && more > 0) {
      out << QStringLiteral("... and %1 more like the one above: %2.").arg(english.toString(more), where);
      countedAbove += more;
    }
  }
  // What neither a line nor a count above covers: with 13 different kinds, 12 are listed and 1 is
  // left for the last line.
  const qsizetype others = problems.size() - listed - countedAbove;
  if (others > 0) out << QStringLiteral("... and %1 more problems: %2.").arg(english.toString(others), where);
  return out;
}

void logOutput(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // The mutex is not recursive and stays locked while gLog emits its signals, so a slot called
  // directly from them must not log through Qt's message functions.
  _logMutex.lock();
  // The text is taken as 8-bit characters on its way in, as the log keeps bytes.
  QString text = QString::fromLatin1(message.toLatin1());
  // Only direct repeats are dropped; A, B, A are all logged.
  if (text == _lastLogOut) {
    _logMutex.unlock();
    return;
  }
  _lastLogOut = text;
  text.append(QLatin1Char('\n'));
  switch (type) {
    case QtWarningMsg: gLog.addWarning(text); break;
    case QtCriticalMsg: gLog.addError(text); break;
    case QtFatalMsg:
      gLog.addError(text);
      gLog.addError(QStringLiteral("< Abnormal Termination >\r\n"));
      _logMutex.unlock();
      std::abort();
    default: gLog.addInfo(text); break;
  }
  if (gLog.isConsoleOutput()) {
    const QByteArray bytes = text.toLatin1();
    std::FILE* out = (type == QtDebugMsg || type == QtInfoMsg) ? stdout : stderr;
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
    std::fflush(out);
  }
  _logMutex.unlock();
}

QString composeMessage(std::initializer_list<MsgItem> items) {
  QString out;
  for (const MsgItem& item : items) {
    out += item.text();
    out += QLatin1Char(' ');
  }
  return out;
}

// Quotes and blanks are already in the composed text, so the stream must add none of its own.
void logDebug(std::initializer_list<MsgItem> items) { qDebug().noquote().nospace() << composeMessage(items); }
void logWarning(std::initializer_list<MsgItem> items) { qWarning().noquote().nospace() << composeMessage(items); }
void logCritical(std::initializer_list<MsgItem> items) { qCritical().noquote().nospace() << composeMessage(items); }
// The "%s" keeps percent signs in the text from being read as format codes.
void logFatal(const QString& text) { qFatal("%s", text.toLocal8Bit().constData()); }

}  // namespace qelgui
