#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A host path is bytes, and a folder unpacked from an old archive may be named by bytes that are
// not UTF-8. The runtime keeps a path in a QString all the same: its UTF-8 read as text, and each
// byte that is no part of well-formed UTF-8 as the lone surrogate U+DC00 + the byte, which no
// UTF-8 decodes to. So every name the system gives comes back byte for byte, and a name that is
// UTF-8 has the same bytes as ever. Qt's own file classes would lose such bytes: paths pass
// between the runtime and the system only through these two.
namespace rt::sys {

// The on-disk bytes of a host path.
QByteArray encodedName(const QString& path);
// A host path the system gave, as the runtime keeps it.
QString decodedName(QByteArrayView bytes);

}  // namespace rt::sys

namespace rt {

// A host path as a report shows it: each byte that is not UTF-8 as "\xFF".
QString displayedName(const QString& path);

}  // namespace rt
