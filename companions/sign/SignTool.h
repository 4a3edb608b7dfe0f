#pragma once

#include <QStringList>

namespace vrn::sign {

// The command line of vrn-sign without the program name:
//   keygen [--versioned] PRIVATE.pem PUBLIC.keys
//       a new key pair; existing files are kept; --versioned marks the key
//       in the keys file as one that signs versions
//   sign [--version VERSION] PRIVATE.pem FILE...
//       FILE.sig beside each file, naming VERSION; without it the first
//       format, for shells that predate versions
// Returns the exit status: 0 done, 1 failed (reason on standard error),
// 2 wrong usage.
int runSignTool(const QStringList &arguments);

} // namespace vrn::sign
