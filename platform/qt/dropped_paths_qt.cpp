#include "platform/qt/dropped_paths_qt.h"

#include <QMimeData>
#include <QSysInfo>

#include "ui/uri_list.h"

namespace tavorin {

std::vector<std::string> DroppedPaths(const QMimeData& mime) {
  // Bytes, never a QString on the way: that would turn a name that is not
  // UTF-8 into replacement characters.
  const QByteArray list = mime.data(QString::fromLatin1(kUriListType));
  const QByteArray hostName = QSysInfo::machineHostName().toUtf8();
  return LocalPathsOfUriList(
      std::string_view(list.constData(), static_cast<std::size_t>(list.size())),
      std::string_view(hostName.constData(), static_cast<std::size_t>(hostName.size())));
}

}  // namespace tavorin
