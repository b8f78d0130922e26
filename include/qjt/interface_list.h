// QJT_InputInterfaceList: fans one input stream out to several consumers and
// ORs their results. It owns its nodes, never the listed interfaces, which
// must outlive every call passed on to them. Not synchronised.
#ifndef QJT_INTERFACE_LIST_H
#define QJT_INTERFACE_LIST_H

#include "qjt/export.h"
#include "qjt/interfaces.h"

// One entry of a list; the list creates and frees its nodes.
class QJT_EXPORT QJT_InputInterfaceNode {
 public:
  QJT_InputInterface* inputInterface;  // not owned
  QJT_InputInterfaceNode* next;        // the next entry, or null

  QJT_InputInterfaceNode() : inputInterface(nullptr), next(nullptr) {}
  QJT_InputInterfaceNode(const QJT_InputInterfaceNode&) = default;
  QJT_InputInterfaceNode& operator=(const QJT_InputInterfaceNode&) = default;
  QJT_InputInterfaceNode& operator=(QJT_InputInterfaceNode&&) = default;
};

class QJT_EXPORT QJT_InputInterfaceList : public QJT_InputInterface {
 public:
  QJT_InputInterfaceList();
  // A copy delivers to the same interfaces in the same order, with nodes of
  // its own: the two lists are independent from then on.
  QJT_InputInterfaceList(const QJT_InputInterfaceList& other);
  // Replaces the entries with copies of those of "other".
  QJT_InputInterfaceList& operator=(const QJT_InputInterfaceList& other);
  ~QJT_InputInterfaceList() override;

  // Adds "receiver" at the front: the last one added is called first.
  // REQUIRES: "receiver" is not null and does not lead back to this list.
  void AddInputInterface(QJT_InputInterface* receiver);

  int OnStartTransaction(unsigned short clientProduct) override;
  int OnEndTransaction(unsigned short clientProduct) override;
  int OnStartCommand(short clientProduct, unsigned short clientId) override;
  int OnEndCommand() override;
  int OnAddObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnSetAttributeChar(short attribute, char value) override;
  int OnSetAttributeShort(short attribute, short value) override;
  int OnSetAttributeLong(short attribute, std::int32_t value) override;
  int OnSetAttributeString(short attribute, const char* value) override;
  int OnSetAttributeDouble(short attribute, double value) override;
  int OnSetAttributePoint(short attribute, QJT_Point value) override;
  int OnSetAttributeDateTime(short attribute, const char* value) override;
  int OnSetAttributeBool(short attribute, bool value) override;
  int OnSetAttributeMeasure(short attribute, QJT_Measure value) override;
  int OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int OnSetAttributeAngle(short attribute, QJT_Angle value) override;
  int OnSetAttributeUID(short attribute, QJT_UID value) override;
  int OnDeleteAttribute(short attribute) override;
  int OnAddChildRelation(QJT_UID other) override;
  int OnAddStrongChildRelation(QJT_UID other) override;
  int OnAddParentRelation(QJT_UID other) override;
  int OnAddStrongParentRelation(QJT_UID other) override;
  int OnDeleteRelation(QJT_UID other) override;
  int OnAddGeometry(QJT_Geometry* geometry) override;
  int OnDeleteGeometry() override;

 private:
  QJT_InputInterfaceNode* head;  // owned chain, freed only by the destructor and assignment
};

#endif  // QJT_INTERFACE_LIST_H
