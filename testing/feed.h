// The one producer-to-consumer bridge of the tests and the benchmarks: every
// call made on the producer's interface becomes the matching call of a
// consumer, so that one script written against QJT_OutputInterface drives a
// recorder, a dump or a checksum. A Delivery makes the bridge deliver as a
// decoder does; a new operation of the interfaces is added here once.
#ifndef QJT_TESTING_FEED_H
#define QJT_TESTING_FEED_H

#include <cstdint>

#include "qjt/interfaces.h"

namespace qjt_test {

// How calls are delivered; the default passes every call as it is made.
struct Delivery {
  // Date-times arrive as texts (OnSetAttributeString), as a decoder
  // delivers them.
  bool dateTimeAsText = false;
  // Attribute values whose number this returns false for are left out, as
  // a decoder leaves out what the dictionary gives no kind; null keeps all.
  bool (*delivered)(short attribute) = nullptr;
};

class Feed : public QJT_OutputInterface {
 public:
  // "consumer" is not owned and must outlive the feed.
  Feed(QJT_InputInterface* consumer, unsigned short clientProduct, Delivery delivery = {})
      : consumer_(consumer), clientProduct_(clientProduct), delivery_(delivery) {}

  int StartTransaction() override { return consumer_->OnStartTransaction(clientProduct_); }
  int EndTransaction() override { return consumer_->OnEndTransaction(clientProduct_); }
  int StartCommand(short product, unsigned short id) override {
    return consumer_->OnStartCommand(product, id);
  }
  int EndCommand() override { return consumer_->OnEndCommand(); }
  int AddObject(QJT_UID u) override { return consumer_->OnAddObject(u); }
  int ModifyObject(QJT_UID u) override { return consumer_->OnModifyObject(u); }
  int EndObjectUpdate() override { return consumer_->OnEndObjectUpdate(); }
  int DeleteObject(QJT_UID u) override { return consumer_->OnDeleteObject(u); }
  int SetAttributeChar(short a, char v) override {
    return Delivered(a) ? consumer_->OnSetAttributeChar(a, v) : 0;
  }
  int SetAttributeShort(short a, short v) override {
    return Delivered(a) ? consumer_->OnSetAttributeShort(a, v) : 0;
  }
  int SetAttributeLong(short a, std::int32_t v) override {
    return Delivered(a) ? consumer_->OnSetAttributeLong(a, v) : 0;
  }
  int SetAttributeDouble(short a, double v) override {
    return Delivered(a) ? consumer_->OnSetAttributeDouble(a, v) : 0;
  }
  int SetAttributeString(short a, const char* v) override {
    return Delivered(a) ? consumer_->OnSetAttributeString(a, v) : 0;
  }
  int SetAttributePoint(short a, QJT_Point v) override {
    return Delivered(a) ? consumer_->OnSetAttributePoint(a, v) : 0;
  }
  int SetAttributeBool(short a, bool v) override {
    return Delivered(a) ? consumer_->OnSetAttributeBool(a, v) : 0;
  }
  int SetAttributeMeasure(short a, QJT_Measure v) override {
    return Delivered(a) ? consumer_->OnSetAttributeMeasure(a, v) : 0;
  }
  int SetAttributeDMeasure(short a, QJT_DMeasure v) override {
    return Delivered(a) ? consumer_->OnSetAttributeDMeasure(a, v) : 0;
  }
  int SetAttributeAngle(short a, QJT_Angle v) override {
    return Delivered(a) ? consumer_->OnSetAttributeAngle(a, v) : 0;
  }
  int SetAttributeUID(short a, QJT_UID v) override {
    return Delivered(a) ? consumer_->OnSetAttributeUID(a, v) : 0;
  }
  int SetAttributeDateTime(short a, const char* v) override {
    if (!Delivered(a)) return 0;
    return delivery_.dateTimeAsText ? consumer_->OnSetAttributeString(a, v)
                                    : consumer_->OnSetAttributeDateTime(a, v);
  }
  int DeleteAttribute(short a) override { return consumer_->OnDeleteAttribute(a); }
  int AddChildRelation(QJT_UID u) override { return consumer_->OnAddChildRelation(u); }
  int AddStrongChildRelation(QJT_UID u) override { return consumer_->OnAddStrongChildRelation(u); }
  int AddParentRelation(QJT_UID u) override { return consumer_->OnAddParentRelation(u); }
  int AddStrongParentRelation(QJT_UID u) override { return consumer_->OnAddStrongParentRelation(u); }
  int DeleteRelation(QJT_UID u) override { return consumer_->OnDeleteRelation(u); }
  int AddGeometry(QJT_Geometry* g) override { return consumer_->OnAddGeometry(g); }
  int DeleteGeometry() override { return consumer_->OnDeleteGeometry(); }
  unsigned short GetClientProduct() override { return clientProduct_; }

 private:
  bool Delivered(short a) const { return delivery_.delivered == nullptr || delivery_.delivered(a); }

  QJT_InputInterface* consumer_;
  unsigned short clientProduct_;
  Delivery delivery_;
};

}  // namespace qjt_test

#endif  // QJT_TESTING_FEED_H
