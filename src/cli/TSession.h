#pragma once

#include "core/data/TManager.h"
#include "core/data/Tdm.h"

#include <QString>

class QCommandLineParser;

// The databases a command works on, connected exactly as the desktop
// program connects them. Each Open returns an empty text on success, else
// the message for stderr, naming the file.
class TSession {
 public:
  Tdm Data;
  TManager Manager{Data};

  // An Access database (.mdb, .accdb) is converted first (see uAccessConversion).
  QString OpenMain(const QString& path);
  QString OpenAI(const QString& path);
  // --main and, when `withAI`, --ai of the parsed options, in that order.
  QString Open(const QCommandLineParser& parser, bool withAI);
};
