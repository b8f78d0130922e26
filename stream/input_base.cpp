// Out of line, so that the class's vtable and type information live in the
// library like those of the interface it implements.
#include "qjt/input_base.h"

// Defaulted, because the class releases nothing of its own when it is destroyed.
QJT_InputBase::~QJT_InputBase() = default;

// Each handler from here to the end ignores its arguments and returns 0, so a derived receiver
// overrides just the calls it needs. The 0 matters when the receiver sits in a
// QJT_InputInterfaceList: results are ORed there, so a 0 leaves the results of the other receivers
// as they are.
int QJT_InputBase::OnStartTransaction(unsigned short) { return 0; }
int QJT_InputBase::OnEndTransaction(unsigned short) { return 0; }
int QJT_InputBase::OnStartCommand(short, unsigned short) { return 0; }
int QJT_InputBase::OnEndCommand() { return 0; }
int QJT_InputBase::OnAddObject(QJT_UID) { return 0; }
int QJT_InputBase::OnDeleteObject(QJT_UID) { return 0; }
int QJT_InputBase::OnModifyObject(QJT_UID) { return 0; }
int QJT_InputBase::OnEndObjectUpdate() { return 0; }
int QJT_InputBase::OnSetAttributeChar(short, char) { return 0; }
int QJT_InputBase::OnSetAttributeShort(short, short) { return 0; }
int QJT_InputBase::OnSetAttributeLong(short, std::int32_t) { return 0; }
// The text is not read, so nothing is asked of the pointer here; an override has to apply its own
// rule for null.
int QJT_InputBase::OnSetAttributeString(short, const char*) { return 0; }
int QJT_InputBase::OnSetAttributeDouble(short, double) { return 0; }
int QJT_InputBase::OnSetAttributePoint(short, QJT_Point) { return 0; }
int QJT_InputBase::OnSetAttributeDateTime(short, const char*) { return 0; }
int QJT_InputBase::OnSetAttributeBool(short, bool) { return 0; }
int QJT_InputBase::OnSetAttributeMeasure(short, QJT_Measure) { return 0; }
int QJT_InputBase::OnSetAttributeDMeasure(short, QJT_DMeasure) { return 0; }
int QJT_InputBase::OnSetAttributeAngle(short, QJT_Angle) { return 0; }
int QJT_InputBase::OnSetAttributeUID(short, QJT_UID) { return 0; }
int QJT_InputBase::OnDeleteAttribute(short) { return 0; }
int QJT_InputBase::OnAddChildRelation(QJT_UID) { return 0; }
int QJT_InputBase::OnAddStrongChildRelation(QJT_UID) { return 0; }
int QJT_InputBase::OnAddParentRelation(QJT_UID) { return 0; }
int QJT_InputBase::OnAddStrongParentRelation(QJT_UID) { return 0; }
int QJT_InputBase::OnDeleteRelation(QJT_UID) { return 0; }
// The geometry is not read, kept or freed, so ownership stays with the caller.
int QJT_InputBase::OnAddGeometry(QJT_Geometry*) { return 0; }
int QJT_InputBase::OnDeleteGeometry() { return 0; }
