#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace tavorin::qt {

// The program keeps names as the bytes the file system gave it; only what
// meets the screen becomes a QString. A name that is not valid UTF-8 shows
// with replacement characters, which is why nothing read back from the
// screen is ever used as a path when the bytes are at hand.
inline QString ToQString(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

inline std::string ToBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace tavorin::qt
