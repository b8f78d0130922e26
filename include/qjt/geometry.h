// The planar geometry model: vertices (plain or reached along an arc) chained
// into polylines, and QJT_Geometry, an outline with holes, a layer, a width
// and a kind. A geometry owns its polylines and a polyline its vertices; only
// the geometry creates and destroys polylines. Not synchronised. Vertices
// and polylines take 40-byte blocks (48 bytes of heap each) that each thread keeps when they are
// destroyed (up to 4096, freed when it ends), so building a geometry like
// one dropped before allocates nothing; a geometry may be destroyed on
// another thread than the one that built it.
//
// Integer results wrap around in 32 bits (move, mirror); a scaled or rotated
// coordinate that does not fit in 32 bits saturates at the nearest limit.
#ifndef QJT_GEOMETRY_H
#define QJT_GEOMETRY_H

#include <cstdint>

#include "qjt/export.h"
#include "qjt/types.h"

// The circle along which a segment runs.
struct QJT_EXPORT QJT_Arc {
  QJT_Point center;         // the circle's centre
  std::int32_t radius = 0;  // its radius
};

// A whole circle, the argument of AddCircle.
struct QJT_EXPORT QJT_Circle {
  QJT_Point center;         // the centre
  std::int32_t radius = 0;  // the radius
};

// Two opposite corners of an axis-parallel rectangle, the argument of AddBox.
struct QJT_EXPORT QJT_Box {
  QJT_Point p1;  // one corner, where the outline starts
  QJT_Point p2;  // the opposite corner
};

class QJT_Polyline;
class QJT_Geometry;
class QJT_ArcVertex;

// A vertex is its point: the end of the segment that arrives at it. Vertices
// live only inside a polyline, which creates and deletes them.
class QJT_EXPORT QJT_Vertex : public QJT_Point {
 public:
  // A copy keeps the successor and is always a plain vertex.
  QJT_Vertex(const QJT_Vertex& other) = default;
  QJT_Vertex& operator=(const QJT_Vertex& other) = default;

  // The next vertex of the polyline, or null after the last.
  const QJT_Vertex* NextVertex() const { return next; }
  // Whether the segment arriving here runs along an arc.
  virtual bool IsArc() const;
  // For an arc vertex: copies its arc into "arc" and returns true. For a plain
  // vertex: returns false and leaves "arc" alone.
  bool GetArcData(QJT_Arc& arc) const;
  // Moves the point by "offset"; an arc vertex moves its centre too.
  virtual void Move(const QJT_Point& offset);
  // Turns the point about "center" by "angle"; an arc vertex turns its
  // centre too.
  virtual void Rotate(const QJT_Point& center, const QJT_Angle& angle);
  // Turns the point about "center" with the given cosine and sine, as
  // QJT_Point::Rotate; an arc vertex turns its centre too.
  virtual void Rotate(const QJT_Point& center, double cosine, double sine);

 private:
  friend class QJT_Polyline;
  friend class QJT_ArcVertex;

  explicit QJT_Vertex(const QJT_Point& point) : QJT_Point(point), next(nullptr) {}
  virtual ~QJT_Vertex();

  QJT_Vertex* next;
};

// A chain of vertices joined by straight or arc segments.
class QJT_EXPORT QJT_Polyline {
 public:
  QJT_Polyline(const QJT_Polyline&) = delete;
  QJT_Polyline& operator=(const QJT_Polyline&) = delete;

  // Appends a plain vertex at "point" (a straight segment to it).
  void AddVertex(QJT_Point point);
  // Appends a plain vertex at ("x", "y").
  void AddVertex(std::int32_t x, std::int32_t y);
  // Appends a vertex at "point" reached along "arc".
  void AddArcVertex(QJT_Point point, QJT_Arc arc);
  // Appends (cx + r, cy) plain, then (cx - r, cy) and (cx + r, cy) on the arc.
  void AddCircle(const QJT_Circle& circle);
  // Appends the five corners of the closed rectangle, starting at p1.
  void AddBox(const QJT_Box& box);

  // The first vertex, or null for an empty polyline; owned by the polyline.
  const QJT_Vertex* FirstVertex() const { return first; }
  // The next polyline of the geometry (the next hole), or null.
  const QJT_Polyline* NextPolyline() const { return next; }
  // The polyline's own width; nothing else in the library reads it.
  std::int32_t GetWidth() const { return width; }
  void SetWidth(std::int32_t w) { width = w; }  // see GetWidth

  // Empty, a single vertex, or last point equal to the first.
  bool IsClosed() const;
  // Whether any vertex is reached along an arc.
  bool HasArcs() const;
  // Always false: no polyline is reported as a box.
  bool IsBox() const;
  // Closed, with a second vertex, and every vertex after the first an arc
  // vertex with the same arc.
  bool IsCircle() const;

  // Moves every vertex (and arc centre) by "offset".
  void Move(const QJT_Point& offset);
  // Turns every vertex and arc centre about "center" with the given cosine
  // and sine.
  void Rotate(const QJT_Point& center, double cosine, double sine);
  // Turns every vertex and arc centre about "center" by "angle".
  void Rotate(const QJT_Point& center, const QJT_Angle& angle);
  // Reflects in the horizontal line through "center", then Invert.
  void MirrorX(const QJT_Point& center);
  // Reflects in the vertical line through "center", then Invert.
  void MirrorY(const QJT_Point& center);
  // Single precision, truncating towards zero; any factor is accepted.
  void Scale(const QJT_Point& center, float factor);
  // Reverses the order of travel; every arc still joins the same two points.
  // An arc on the first vertex has no start point and is dropped.
  void Invert();

 private:
  friend class QJT_Geometry;

  QJT_Polyline();
  ~QJT_Polyline();

  // Takes over "vertex" (its own link is not reset).
  void AddVertex(QJT_Vertex* vertex);
  void InsertVertex(QJT_Vertex* vertex);
  void Clear();

  QJT_Vertex* first;
  QJT_Vertex* last;
  QJT_Polyline* next;
  std::int32_t width;
};

// An outline polyline with any number of holes, on a layer, with a width.
// Neither copied nor assigned.
class QJT_EXPORT QJT_Geometry {
 public:
  // The fixed underlying type makes every int a valid value; any value other
  // than geom_closed and geom_filled gives a path.
  enum geom_type : int { geom_path = 0, geom_closed = 1, geom_filled = 2 };

  // No kind flags: neither path nor filled (the kind of geom_closed).
  QJT_Geometry();
  // An empty geometry of kind "type".
  explicit QJT_Geometry(geom_type type);
  ~QJT_Geometry();
  QJT_Geometry(const QJT_Geometry&) = delete;
  QJT_Geometry& operator=(const QJT_Geometry&) = delete;

  // Changes the kind to "type"; the polylines stay.
  void SetGeometryType(geom_type type);

  // The new empty outline, or null (and no change) if there is one already.
  // The geometry keeps ownership.
  QJT_Polyline* CreateOutline();
  // A new empty hole after the last polyline, or null if there is no outline.
  QJT_Polyline* AddHole();
  // Create the outline with the shape, layer and width. With an outline
  // already there, nothing changes at all.
  void AddCircle(const QJT_Circle& circle, std::int32_t layer, std::int32_t width);
  // As AddCircle, with the closed rectangle of QJT_Polyline::AddBox.
  void AddBox(const QJT_Box& box, std::int32_t layer, std::int32_t width);

  // The outline, or null; the holes follow it through NextPolyline.
  const QJT_Polyline* GetOutline() const { return outline; }
  // The first hole, or null.
  const QJT_Polyline* GetFirstHole() const { return outline ? outline->NextPolyline() : nullptr; }

  std::int32_t GetLayer() const { return layer; }  // the layer number
  void SetLayer(std::int32_t l) { layer = l; }     // see GetLayer
  std::int32_t GetWidth() const { return width; }  // the line width
  void SetWidth(std::int32_t w) { width = w; }     // see GetWidth

  bool IsPath() const;    // made as geom_path (or any kind but the other two)
  bool IsFilled() const;  // made as geom_filled
  bool HasHoles() const;  // an outline and at least one hole
  // Not a path: always. A path: no outline, empty outline, or closed outline.
  bool IsClosed() const;
  bool HasArcs() const;   // some polyline has an arc vertex
  bool IsBox() const;     // always false, as for a polyline
  bool IsCircle() const;  // no holes and the outline is a circle

  // The polyline operation of the same name on the outline and every hole.
  void Move(const QJT_Point& offset);
  // Turns every polyline about "center" by "angle".
  void Rotate(const QJT_Point& center, const QJT_Angle& angle);
  // Turns every polyline about "center" with the given cosine and sine.
  void Rotate(const QJT_Point& center, double cosine, double sine);
  // Reflects every polyline in the horizontal line through "center".
  void MirrorX(const QJT_Point& center);
  // Reflects every polyline in the vertical line through "center".
  void MirrorY(const QJT_Point& center);
  // Ignored for "factor" <= 0; otherwise scales the width and every vertex.
  void Scale(const QJT_Point& center, float factor);
  // Reverses every polyline (QJT_Polyline::Invert).
  void Invert();

 private:
  // Unless there is an outline, makes the polyline "fill" builds the outline
  // and sets layer and width; defined and used only inside the library.
  template <class Fill>
  void AdoptOutline(const Fill& fill, std::int32_t l, std::int32_t w);

  QJT_Polyline* outline;  // owned chain: outline, then the holes
  QJT_Polyline* lastPolyline;
  std::int32_t width;
  std::int32_t layer;
  std::uint32_t kindFlags;  // bit 0 path, bit 1 filled
};

#endif  // QJT_GEOMETRY_H
