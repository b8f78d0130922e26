/*
 * Fans one stream of input calls out to any number of receivers. The receivers hang on a singly
 * linked chain of nodes; AddInputInterface puts a new one in front, and each On... method hands
 * its arguments to Broadcast, which walks the chain and ORs the results. The list owns its nodes
 * but not the receivers they point to, so these must outlive the list and its copies. Copies get
 * their own chain through CopyNodes, and FreeNodes releases chains on destruction, on assignment
 * and after a failed copy.
 */
#include "qjt/interface_list.h"

#include <cassert>

namespace {

using Node = QJT_InputInterfaceNode;

// The one place where nodes are freed.
void FreeNodes(Node* node) {
  while (node != nullptr) {
    // The successor is read before the delete, since the node's memory may not be touched
    // afterwards.
    Node* next = node->next;
    delete node;
    node = next;
  }
}

// Owns a chain while it is being built, so a failed allocation leaks nothing.
class ChainOwner {
 public:
  ChainOwner() = default;
  ChainOwner(const ChainOwner&) = delete;
  ChainOwner& operator=(const ChainOwner&) = delete;
  // Frees whatever has been linked so far if a later new throws. After Release the head is null,
  // and FreeNodes does nothing.
  ~ChainOwner() { FreeNodes(head); }

  // Gives the address of the head pointer, so that CopyNodes can link the first node in the same
  // way as later ones.
  Node** Head() { return &head; }
  // Hands the chain to the caller, who must free it. Clearing head first keeps the destructor from
  // freeing it as well.
  Node* Release() {
    Node* released = head;
    head = nullptr;
    return released;
  }

 private:
  Node* head = nullptr;
};

// A new chain naming the same interfaces in the same order.
Node* CopyNodes(const Node* source) {
  ChainOwner copy;
  // Points at the link to be filled next: first the head, then the next field of the newest node.
  // Appending this way keeps the order of the source, where adding in front would reverse it.
  Node** tail = copy.Head();
  // An empty source skips the loop, and the copy is a null chain.
  for (; source != nullptr; source = source->next) {
    *tail = new Node;
    (*tail)->inputInterface = source->inputInterface;
    // The loop does not write the next field of the last node, so the end of the chain relies on a
    // new Node starting with a null next.
    tail = &(*tail)->next;
  }
  return copy.Release();
}

// Calls "call" on every listed interface, front to back, and ORs the results.
// No result stops the walk.
template <typename Call>
int Broadcast(const Node* node, Call call) {
  // An empty list returns this 0. Results 1 and 2 from two receivers come back as 3, so the caller
  // can't tell which receiver returned what.
  int result = 0;
  // The next field is read after the call returns, so a receiver must not destroy or reassign this
  // list from inside a call. One added during the walk goes in front of the current node and is
  // first reached by the next call.
  for (; node != nullptr; node = node->next) result |= call(*node->inputInterface);
  return result;
}

}  // namespace

QJT_InputInterfaceList::QJT_InputInterfaceList() : head(nullptr) {}

// The two lists share the receivers but not the nodes, so adding to one later leaves the other
// unchanged.
QJT_InputInterfaceList::QJT_InputInterfaceList(const QJT_InputInterfaceList& other)
    : QJT_InputInterface(other), head(CopyNodes(other.head)) {}

QJT_InputInterfaceList& QJT_InputInterfaceList::operator=(const QJT_InputInterfaceList& other) {
  // Copy before freeing: self-assignment works and a failed copy changes nothing.
  Node* copy = CopyNodes(other.head);
  FreeNodes(head);
  head = copy;
  return *this;
}

QJT_InputInterfaceList::~QJT_InputInterfaceList() { FreeNodes(head); }

// Adding A and then B gives the chain B, A, so the latest receiver is called first. There is no
// check for duplicates: a receiver added twice gets each call twice.
void QJT_InputInterfaceList::AddInputInterface(QJT_InputInterface* receiver) {
  // The check disappears when NDEBUG is defined, so callers must keep the rule themselves.
  // Broadcast dereferences the pointer without a test, and a list holding itself would call itself
  // without end.
  assert(receiver != nullptr && receiver != this);
  // If this allocation throws, head has not been touched and the list stays as it was.
  Node* node = new Node;
  node->inputInterface = receiver;
  node->next = head;
  head = node;
}

int QJT_InputInterfaceList::OnStartTransaction(unsigned short clientProduct) {
  // Capturing by reference is enough, as Broadcast uses the lambda before this method returns and
  // does not store it.
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnStartTransaction(clientProduct); });
}

int QJT_InputInterfaceList::OnEndTransaction(unsigned short clientProduct) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnEndTransaction(clientProduct); });
}

int QJT_InputInterfaceList::OnStartCommand(short clientProduct, unsigned short clientId) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnStartCommand(clientProduct, clientId); });
}

int QJT_InputInterfaceList::OnEndCommand() {
  return Broadcast(head, [](QJT_InputInterface& i) { return i.OnEndCommand(); });
}

int QJT_InputInterfaceList::OnAddObject(QJT_UID object) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnAddObject(object); });
}

int QJT_InputInterfaceList::OnDeleteObject(QJT_UID object) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnDeleteObject(object); });
}

int QJT_InputInterfaceList::OnModifyObject(QJT_UID object) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnModifyObject(object); });
}

int QJT_InputInterfaceList::OnEndObjectUpdate() {
  return Broadcast(head, [](QJT_InputInterface& i) { return i.OnEndObjectUpdate(); });
}

int QJT_InputInterfaceList::OnSetAttributeChar(short attribute, char value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeChar(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeShort(short attribute, short value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeShort(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeLong(short attribute, std::int32_t value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeLong(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeString(short attribute, const char* value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeString(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeDouble(short attribute, double value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeDouble(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributePoint(short attribute, QJT_Point value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributePoint(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeDateTime(short attribute, const char* value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeDateTime(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeBool(short attribute, bool value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeBool(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeMeasure(short attribute, QJT_Measure value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeMeasure(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeDMeasure(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeAngle(short attribute, QJT_Angle value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeAngle(attribute, value); });
}

int QJT_InputInterfaceList::OnSetAttributeUID(short attribute, QJT_UID value) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnSetAttributeUID(attribute, value); });
}

int QJT_InputInterfaceList::OnDeleteAttribute(short attribute) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnDeleteAttribute(attribute); });
}

int QJT_InputInterfaceList::OnAddChildRelation(QJT_UID other) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnAddChildRelation(other); });
}

int QJT_InputInterfaceList::OnAddStrongChildRelation(QJT_UID other) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnAddStrongChildRelation(other); });
}

int QJT_InputInterfaceList::OnAddParentRelation(QJT_UID other) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnAddParentRelation(other); });
}

int QJT_InputInterfaceList::OnAddStrongParentRelation(QJT_UID other) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnAddStrongParentRelation(other); });
}

int QJT_InputInterfaceList::OnDeleteRelation(QJT_UID other) {
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnDeleteRelation(other); });
}

int QJT_InputInterfaceList::OnAddGeometry(QJT_Geometry* geometry) {
  // The receivers get the same non-const pointer one after another, so a change made by one is
  // seen by those behind it.
  return Broadcast(head, [&](QJT_InputInterface& i) { return i.OnAddGeometry(geometry); });
}

int QJT_InputInterfaceList::OnDeleteGeometry() {
  return Broadcast(head, [](QJT_InputInterface& i) { return i.OnDeleteGeometry(); });
}
