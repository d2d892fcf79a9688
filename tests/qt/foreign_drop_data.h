#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace tavorin::testing {

// What a drop from another program carries: the sender's bytes, handed
// over as they are. (QMimeData::setData would parse a uri-list into URLs
// at once, which a drop never does.)
class ForeignDropData : public QMimeData {
 public:
  explicit ForeignDropData(QByteArray uriList) : uriList_(std::move(uriList)) {}
  bool hasFormat(const QString& type) const override { return type == "text/uri-list"; }
  QStringList formats() const override { return {"text/uri-list"}; }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    return type == "text/uri-list" ? QVariant(uriList_) : QVariant();
  }

 private:
  QByteArray uriList_;
};

}  // namespace tavorin::testing
