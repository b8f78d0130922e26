// QJT_GeometryStreamCheck: the geometry check over a decoded stream.
#include <algorithm>

#include "qjt/geometry_check.h"

// Runs QJT_CheckGeometry on the geometries of selected objects as a stream is read, and collects
// the problem lines. Each object call goes through Begin, which describes the object, restarts its
// geometry numbering and decides whether it is selected. OnAddGeometry relies on that state until
// the object ends or a deletion clears it, so a selection has to be made before the object it
// concerns arrives.
struct QJT_GeometryStreamCheck::State {
  State(const QJT_DTD* d, const QJT_GeometryCheckSettings& s) : dtd(d), settings(s) {}

  // Borrowed, and read again for each object that begins, so it must stay valid that long; null
  // only leaves the names out.
  const QJT_DTD* dtd;
  QJT_GeometryCheckSettings settings;
  std::vector<QJT_UID> selected;
  bool inObject = false;
  std::string object;        // the current object, described
  int objectGeometries = 0;  // its geometries so far
  std::vector<std::string> problems;
  int geometries = 0;

  // The type's name in the dictionary, or "".
  const char* TypeName(short type) const {
    if (dtd == nullptr || dtd->domains == nullptr || type < 0) return "";
    // Type 2003 is entry 3 of domain 2. Negative types are turned away above because both results
    // could be negative indexes.
    const int domain = type / 1000, local = type % 1000;
    if (domain >= dtd->domainCount) return "";
    const QJT_DTDDomain& d = dtd->domains[domain];
    if (d.objects == nullptr || local >= d.objectCount || d.objects[local].name == nullptr) return "";
    return d.objects[local].name;
  }

  void Begin(QJT_UID uid) {
    object = "(" + std::to_string(uid.type) + ", " + std::to_string(uid.id) + ")";
    const std::string name = TypeName(uid.type);
    if (!name.empty()) object += " " + name;
    objectGeometries = 0;
    // With nothing selected, every object counts as selected.
    inObject = selected.empty() || std::find(selected.begin(), selected.end(), uid) != selected.end();
  }
};

QJT_GeometryStreamCheck::QJT_GeometryStreamCheck(const QJT_DTD* dtd,
                                                 const QJT_GeometryCheckSettings& settings)
    : state(new State(dtd, settings)) {}

QJT_GeometryStreamCheck::~QJT_GeometryStreamCheck() = default;

void QJT_GeometryStreamCheck::Select(QJT_UID object) { state->selected.push_back(object); }

bool QJT_GeometryStreamCheck::InSelectedObject() const { return state->inObject; }

const std::string& QJT_GeometryStreamCheck::CurrentObject() const { return state->object; }

const std::vector<std::string>& QJT_GeometryStreamCheck::Problems() const { return state->problems; }

int QJT_GeometryStreamCheck::GeometryCount() const { return state->geometries; }

int QJT_GeometryStreamCheck::OnAddObject(QJT_UID object) {
  state->Begin(object);
  return 0;
}

int QJT_GeometryStreamCheck::OnModifyObject(QJT_UID object) {
  state->Begin(object);
  return 0;
}

int QJT_GeometryStreamCheck::OnDeleteObject(QJT_UID object) {
  // A deletion has no end call: nothing after it belongs to it.
  state->Begin(object);
  // Begin may just have set this; clearing it makes OnAddGeometry ignore what follows, while
  // CurrentObject still names the deleted object.
  state->inObject = false;
  return 0;
}

int QJT_GeometryStreamCheck::OnEndObjectUpdate() {
  state->inObject = false;
  return 0;
}

int QJT_GeometryStreamCheck::OnAddGeometry(QJT_Geometry* geometry) {
  if (!state->inObject || geometry == nullptr) return 0;
  std::vector<QJT_GeometryProblem> problems;
  QJT_CheckGeometry(*geometry, problems, state->settings);
  // The number is taken before the increment below, so an object's first geometry is reported as
  // geometry 0.
  const std::string where =
      "object " + state->object + " geometry " + std::to_string(state->objectGeometries) + ": ";
  for (const QJT_GeometryProblem& problem : problems) state->problems.push_back(where + problem.text);
  ++state->objectGeometries;
  ++state->geometries;
  return 0;
}
