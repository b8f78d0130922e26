/*
 * Checks that a QJT_InputInterfaceList passes each call to its interfaces, last added first, and
 * joins their results with a bitwise or. Probes write to one shared string, so a single comparison
 * shows both who was called and in what order, while kOperations lets the same check run over the
 * whole interface. The global operator new is replaced as well, so that a test can make a chosen
 * allocation fail through allocationsLeft. That counter acts on whichever allocation comes next,
 * so it is set right before the statement under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "qjt/geometry.h"
#include "qjt/interface_list.h"
#include "recorder.h"

// The replacement pair below is malloc/free on both sides; GCC cannot see
// that once it inlines them into the std containers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Allocation failure injection: when "allocationsLeft" is not negative, the
// allocation that finds it at 0 throws.
namespace {
// With 1, the next allocation succeeds and brings the counter to 0, and the one after it throws.
// The counter is a plain int without locking, so the allocations being counted must come from one
// thread.
int allocationsLeft = -1;
}  // namespace

// This replaces the operator for the whole test program, so strings, containers and the test
// framework's own objects pass through it too.
void* operator new(std::size_t size) {
  if (allocationsLeft == 0) {
    // Switches the injection off before throwing, so one setting causes one failure and the
    // allocations made afterwards succeed again.
    allocationsLeft = -1;
    throw std::bad_alloc();
  }
  // A negative counter is left alone, so ordinary allocations never bring it to 0.
  if (allocationsLeft > 0) --allocationsLeft;
  // malloc(0) may return null, which would look like a failure here, while operator new has to
  // return a non-null pointer even for size 0.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Both forms of delete must release with free, because the memory came from malloc. Which of the
// two is called depends on the compiler and its settings.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Appends "<name>.<operation>" to a log shared by several probes and answers
// every operation with "result".
class Probe : public QJT_InputInterface {
 public:
  // Only the pointers are stored, so the name and the log must outlive the probe.
  Probe(const char* name, std::string* log, int result = 0) : name(name), log(log), result(result) {}

  // Keeps the address alone, for comparison with the caller's geometry.
  const QJT_Geometry* lastGeometry = nullptr;

  // The text given to Hit must equal the name of the same operation in kOperations, because the
  // tests build the expected log from that name. The arguments are ignored here;
  // ArgumentsPassUnchanged covers them.
  int OnStartTransaction(unsigned short) override { return Hit("StartTransaction"); }
  int OnEndTransaction(unsigned short) override { return Hit("EndTransaction"); }
  int OnStartCommand(short, unsigned short) override { return Hit("StartCommand"); }
  int OnEndCommand() override { return Hit("EndCommand"); }
  int OnAddObject(QJT_UID) override { return Hit("AddObject"); }
  int OnDeleteObject(QJT_UID) override { return Hit("DeleteObject"); }
  int OnModifyObject(QJT_UID) override { return Hit("ModifyObject"); }
  int OnEndObjectUpdate() override { return Hit("EndObjectUpdate"); }
  int OnSetAttributeChar(short, char) override { return Hit("Char"); }
  int OnSetAttributeShort(short, short) override { return Hit("Short"); }
  int OnSetAttributeLong(short, std::int32_t) override { return Hit("Long"); }
  int OnSetAttributeString(short, const char*) override { return Hit("String"); }
  int OnSetAttributeDouble(short, double) override { return Hit("Double"); }
  int OnSetAttributePoint(short, QJT_Point) override { return Hit("Point"); }
  int OnSetAttributeDateTime(short, const char*) override { return Hit("DateTime"); }
  int OnSetAttributeBool(short, bool) override { return Hit("Bool"); }
  int OnSetAttributeMeasure(short, QJT_Measure) override { return Hit("Measure"); }
  int OnSetAttributeDMeasure(short, QJT_DMeasure) override { return Hit("DMeasure"); }
  int OnSetAttributeAngle(short, QJT_Angle) override { return Hit("Angle"); }
  int OnSetAttributeUID(short, QJT_UID) override { return Hit("UID"); }
  int OnDeleteAttribute(short) override { return Hit("DeleteAttribute"); }
  int OnAddChildRelation(QJT_UID) override { return Hit("Child"); }
  int OnAddStrongChildRelation(QJT_UID) override { return Hit("StrongChild"); }
  int OnAddParentRelation(QJT_UID) override { return Hit("Parent"); }
  int OnAddStrongParentRelation(QJT_UID) override { return Hit("StrongParent"); }
  int OnDeleteRelation(QJT_UID) override { return Hit("DeleteRelation"); }
  int OnAddGeometry(QJT_Geometry* g) override {
    lastGeometry = g;
    return Hit("Geometry");
  }
  int OnDeleteGeometry() override { return Hit("DeleteGeometry"); }

 private:
  // Each entry ends in a space, so two calls read as "B.EndCommand A.EndCommand " and the expected
  // strings need that last space too.
  int Hit(const char* operation) {
    *log += std::string(name) + "." + operation + " ";
    return result;
  }
  const char* name;
  std::string* log;
  int result;
};

// The name serves both as the label shown on a failure and as part of the expected log entry.
struct Operation {
  const char* name;
  std::function<int(QJT_InputInterface&)> call;
};

// Every operation, in slot order.
const Operation kOperations[] = {
    {"StartTransaction", [](QJT_InputInterface& i) { return i.OnStartTransaction(1); }},
    {"EndTransaction", [](QJT_InputInterface& i) { return i.OnEndTransaction(1); }},
    {"StartCommand", [](QJT_InputInterface& i) { return i.OnStartCommand(2, 3); }},
    {"EndCommand", [](QJT_InputInterface& i) { return i.OnEndCommand(); }},
    {"AddObject", [](QJT_InputInterface& i) { return i.OnAddObject(QJT_UID(1, 2)); }},
    {"DeleteObject", [](QJT_InputInterface& i) { return i.OnDeleteObject(QJT_UID(1, 2)); }},
    {"ModifyObject", [](QJT_InputInterface& i) { return i.OnModifyObject(QJT_UID(1, 2)); }},
    {"EndObjectUpdate", [](QJT_InputInterface& i) { return i.OnEndObjectUpdate(); }},
    {"Char", [](QJT_InputInterface& i) { return i.OnSetAttributeChar(1, 'c'); }},
    {"Short", [](QJT_InputInterface& i) { return i.OnSetAttributeShort(1, 2); }},
    {"Long", [](QJT_InputInterface& i) { return i.OnSetAttributeLong(1, 2); }},
    {"String", [](QJT_InputInterface& i) { return i.OnSetAttributeString(1, "s"); }},
    {"Double", [](QJT_InputInterface& i) { return i.OnSetAttributeDouble(1, 2.5); }},
    {"Point", [](QJT_InputInterface& i) { return i.OnSetAttributePoint(1, QJT_Point(2, 3)); }},
    {"DateTime", [](QJT_InputInterface& i) { return i.OnSetAttributeDateTime(1, "d"); }},
    {"Bool", [](QJT_InputInterface& i) { return i.OnSetAttributeBool(1, true); }},
    {"Measure", [](QJT_InputInterface& i) { return i.OnSetAttributeMeasure(1, QJT_Measure(2)); }},
    {"DMeasure", [](QJT_InputInterface& i) { return i.OnSetAttributeDMeasure(1, QJT_DMeasure(2.5)); }},
    {"Angle", [](QJT_InputInterface& i) { return i.OnSetAttributeAngle(1, QJT_Angle(2)); }},
    {"UID", [](QJT_InputInterface& i) { return i.OnSetAttributeUID(1, QJT_UID(2, 3)); }},
    {"DeleteAttribute", [](QJT_InputInterface& i) { return i.OnDeleteAttribute(1); }},
    {"Child", [](QJT_InputInterface& i) { return i.OnAddChildRelation(QJT_UID(1, 2)); }},
    {"StrongChild", [](QJT_InputInterface& i) { return i.OnAddStrongChildRelation(QJT_UID(1, 2)); }},
    {"Parent", [](QJT_InputInterface& i) { return i.OnAddParentRelation(QJT_UID(1, 2)); }},
    {"StrongParent", [](QJT_InputInterface& i) { return i.OnAddStrongParentRelation(QJT_UID(1, 2)); }},
    {"DeleteRelation", [](QJT_InputInterface& i) { return i.OnDeleteRelation(QJT_UID(1, 2)); }},
    {"Geometry", [](QJT_InputInterface& i) { return i.OnAddGeometry(nullptr); }},
    {"DeleteGeometry", [](QJT_InputInterface& i) { return i.OnDeleteGeometry(); }},
};

TEST(InterfaceList, EmptyListCallsNothingAndReturnsZero) {
  QJT_InputInterfaceList list;
  // With nobody to call, the result is 0, the value that changes nothing in a bitwise or.
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(op.call(list), 0);
  }
}

TEST(InterfaceList, EveryOperationReachesAllInReverseOrderOfAdding) {
  std::string log;
  Probe a("A", &log, 1);
  Probe b("B", &log, 2);
  QJT_InputInterfaceList list;
  list.AddInputInterface(&a);
  list.AddInputInterface(&b);
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    // The log grows with each call, so it is emptied to compare one operation at a time.
    log.clear();
    // The probes answer 1 and 2, which share no bits, so 1 | 2 = 3 shows that neither result was
    // lost.
    EXPECT_EQ(op.call(list), 3);
    EXPECT_EQ(log, std::string("B.") + op.name + " A." + op.name + " ");
  }
}

TEST(InterfaceList, ResultsAreOred) {
  struct Case {
    int first, second, expected;
  };
  // The pair 5 and 5 tells an or from a sum, which would give 10, and -1 shows that a negative
  // result comes through whole.
  for (const Case& c : {Case{1, 2, 3}, Case{0, 0, 0}, Case{-1, 0, -1}, Case{0, 4, 4}, Case{5, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << c.first << " | " << c.second);
    std::string log;
    Probe a("A", &log, c.first);
    Probe b("B", &log, c.second);
    QJT_InputInterfaceList list;
    list.AddInputInterface(&a);
    list.AddInputInterface(&b);
    EXPECT_EQ(list.OnStartTransaction(7), c.expected);
    EXPECT_EQ(log, "B.StartTransaction A.StartTransaction ");  // a refusal stops nobody
  }
}

TEST(InterfaceList, ArgumentsPassUnchanged) {
  qjt_test::Recorder direct;
  qjt_test::Recorder listed;
  QJT_InputInterfaceList list;
  list.AddInputInterface(&listed);
  // The same calls go once straight to a recorder and once through the list, so the two logs can
  // be compared without writing out the expected text. The casts give both pointers one type,
  // which the braced list needs.
  for (QJT_InputInterface* target :
       {static_cast<QJT_InputInterface*>(&direct), static_cast<QJT_InputInterface*>(&list)}) {
    QJT_InputInterface& i = *target;
    // Many of the values lie at the limits of their types, so a narrower or differently signed
    // parameter on the way would alter them.
    i.OnStartTransaction(65535);
    i.OnStartCommand(-3, 65534);
    i.OnModifyObject(QJT_UID(-7, 0xFFFFFFFFFFFFFFFFull));
    i.OnSetAttributeChar(-1, static_cast<char>(-128));
    i.OnSetAttributeShort(2, -32768);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign is
    // not part of the literal.
    i.OnSetAttributeLong(3, -2147483647 - 1);
    i.OnSetAttributeString(4, "text");
    i.OnSetAttributeDouble(5, 0.1);
    i.OnSetAttributePoint(6, QJT_Point(-1, 2));
    i.OnSetAttributeDateTime(7, "2020-01-01");
    i.OnSetAttributeBool(8, false);
    i.OnSetAttributeMeasure(9, QJT_Measure(-9));
    i.OnSetAttributeDMeasure(10, QJT_DMeasure(-1e300));
    i.OnSetAttributeAngle(11, QJT_Angle(3600000));
    i.OnSetAttributeUID(12, QJT_UID(13, 14));
    i.OnDeleteAttribute(15);
    i.OnAddChildRelation(QJT_UID(16, 17));
    i.OnAddStrongChildRelation(QJT_UID(18, 19));
    i.OnAddParentRelation(QJT_UID(20, 21));
    i.OnAddStrongParentRelation(QJT_UID(22, 23));
    i.OnDeleteRelation(QJT_UID(24, 25));
    // OnAddGeometry is absent from this sequence; the next test checks it by comparing addresses.
    i.OnDeleteGeometry();
    i.OnEndObjectUpdate();
    i.OnDeleteObject(QJT_UID(26, 27));
    i.OnEndCommand();
    i.OnEndTransaction(65535);
  }
  EXPECT_EQ(listed.log, direct.log);
}

TEST(InterfaceList, GeometryPointerReachesEveryInterface) {
  std::string log;
  Probe a("A", &log);
  Probe b("B", &log);
  QJT_InputInterfaceList list;
  list.AddInputInterface(&a);
  list.AddInputInterface(&b);
  QJT_Geometry geometry(QJT_Geometry::geom_path);
  // Both probes must see the address of this very object, so the list may not pass on a copy.
  EXPECT_EQ(list.OnAddGeometry(&geometry), 0);
  EXPECT_EQ(a.lastGeometry, &geometry);
  EXPECT_EQ(b.lastGeometry, &geometry);
}

TEST(InterfaceList, InterfaceAddedTwiceIsCalledTwice) {
  std::string log;
  Probe a("A", &log, 4);
  QJT_InputInterfaceList list;
  list.AddInputInterface(&a);
  list.AddInputInterface(&a);
  // 4 | 4 is still 4, so only the log can show that the second call took place.
  EXPECT_EQ(list.OnEndCommand(), 4);
  EXPECT_EQ(log, "A.EndCommand A.EndCommand ");
}

TEST(InterfaceList, CopiesAreIndependent) {
  std::string log;
  Probe a("A", &log);
  Probe b("B", &log);
  Probe c("C", &log);
  // Held by pointer so that the source can be destroyed midway while its copies are still in use.
  auto source = std::make_unique<QJT_InputInterfaceList>();
  source->AddInputInterface(&a);
  QJT_InputInterfaceList copy(*source);
  copy.AddInputInterface(&b);

  // B was added to the copy alone, so it must not show up here.
  source->OnEndCommand();
  EXPECT_EQ(log, "A.EndCommand ");
  log.clear();
  copy.OnEndCommand();
  EXPECT_EQ(log, "B.EndCommand A.EndCommand ");

  QJT_InputInterfaceList assigned;
  assigned.AddInputInterface(&c);
  // Replaces the C added just before. If the old node survived, C would appear twice in the log
  // below, since it is added again after the assignment.
  assigned = copy;
  assigned.AddInputInterface(&c);
  source.reset();  // the copies keep their own nodes
  log.clear();
  copy.OnEndCommand();
  EXPECT_EQ(log, "B.EndCommand A.EndCommand ");
  log.clear();
  assigned.OnEndCommand();
  EXPECT_EQ(log, "C.EndCommand B.EndCommand A.EndCommand ");

  QJT_InputInterfaceList& alias = assigned;
  // Self-assignment, made through a reference because some compilers warn about the direct form.
  // An assignment that released its own nodes before copying them would lose the entries here.
  assigned = alias;
  log.clear();
  assigned.OnEndCommand();
  EXPECT_EQ(log, "C.EndCommand B.EndCommand A.EndCommand ");
}

TEST(InterfaceList, FailedAllocationLeavesTheListUnchanged) {
  std::string log;
  Probe a("A", &log);
  Probe b("B", &log);
  Probe c("C", &log);
  QJT_InputInterfaceList list;
  list.AddInputInterface(&a);
  list.AddInputInterface(&b);

  allocationsLeft = 0;
  // The very first allocation of the call fails, so the new entry must not have been linked in by
  // then.
  EXPECT_THROW(list.AddInputInterface(&c), std::bad_alloc);
  // The copy fails at its second node; the first one must not leak.
  allocationsLeft = 1;
  EXPECT_THROW(QJT_InputInterfaceList copy(list), std::bad_alloc);
  QJT_InputInterfaceList target;
  // Gives the target an entry of its own, so that a failed assignment has something to preserve.
  target.AddInputInterface(&c);
  allocationsLeft = 1;
  // One node of the new copy already exists when the second allocation throws. The target may
  // therefore be changed only once the whole copy has been made.
  EXPECT_THROW(target = list, std::bad_alloc);
  // A throw has already reset the counter; this covers the case where nothing threw, so that a
  // leftover value cannot disturb the checks below.
  allocationsLeft = -1;

  list.OnEndCommand();
  // Neither C from the failed addition nor a lost entry may show here; A and B still answer in
  // their usual order.
  EXPECT_EQ(log, "B.EndCommand A.EndCommand ");
  log.clear();
  target.OnEndCommand();
  EXPECT_EQ(log, "C.EndCommand ");
}

TEST(InterfaceList, DestroyingTheListLeavesTheInterfaces) {
  std::string log;
  Probe a("A", &log);
  {
    QJT_InputInterfaceList list;
    list.AddInputInterface(&a);
    list.AddInputInterface(&a);
  }
  // The probe lives on the stack and was listed twice, so a list that deleted its interfaces would
  // already have gone wrong at the end of the block. The log then holds this one call, which shows
  // that destroying the list calls no operation.
  EXPECT_EQ(a.OnDeleteGeometry(), 0);
  EXPECT_EQ(log, "A.DeleteGeometry ");
}

}  // namespace
