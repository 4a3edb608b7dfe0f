#pragma once

#include <QStringList>

namespace vrn::sign {

// The command line of vrn-sign without the program name:
//   keygen PRIVATE.pem PUBLIC.keys   a new key pair; existing files are kept
//   sign PRIVATE.pem FILE...         FILE.sig beside each file
// Returns the exit status: 0 done, 1 failed (reason on standard error),
// 2 wrong usage.
int runSignTool(const QStringList &arguments);

} // namespace vrn::sign
