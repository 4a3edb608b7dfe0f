#pragma once

class QObject;
class QString;

namespace vrn::modules {

// The calls the shell made into the test module, one line each, in order;
// it lives as long as the library is loaded.
void logCall(const QString &line);
// "<method> <sender's object name>", or "null" without a sender.
void logCommand(const char *method, const QObject *sender);
// All lines, each ended by "\n", in UTF-8; valid until the next call.
const char *callLogText();
void clearCallLog();

} // namespace vrn::modules
