/*
 * Flattens the entities of a parsed drawing into text. EntitiesText writes two totals to a string
 * stream, then hands over each entity in turn: first come the fields shared by all kinds, then
 * those its code selects. Polylines and inserts recurse into the entities they hold. The helpers
 * rely on the number format EntitiesText sets on that one stream. Blocks and tables are left out,
 * so equal texts say nothing about them.
 */
#pragma once
// The entities of a parse model written out field by field (reals exactly,
// in hexadecimal), so that two reads of one file can be compared whole.

#include "plotra/dxf/dxf_model.h"

#include <sstream>
#include <string>

namespace plotra::testing {

namespace detail {

inline void Put(std::ostringstream &out, const DxfPoint3 &p) {
  out << ' ' << p.x << ' ' << p.y << ' ' << p.z;
}

inline void Put(std::ostringstream &out, const DxfEntity &e);

// A template because text and attribute data are separate types that share these field names.
template <typename Attrib> void PutText(std::ostringstream &out, const Attrib &d) {
  Put(out, d.insertion);
  out << ' ' << d.height << " [" << d.style << "] " << d.rotation << ' ' << d.widthFactor << ' '
      << d.obliqueAngle << ' ' << d.generationFlags << ' ' << d.justification << ' '
      << d.verticalAlignment;
  Put(out, d.alignment);
}

inline void Put(std::ostringstream &out, const DxfEntity &e) {
  // Brackets keep empty names visible. Placement() also answers for an entity without a placement
  // record, so a missing record and one holding only defaults print alike.
  out << e.code << " [" << e.handle << "][" << e.layer << "][" << e.lineType << "] "
      << e.Placement().elevation << ' ' << e.Placement().thickness << ' ' << e.colour << ' '
      << e.paperSpace << ' ' << e.Placement().extrusion[0] << ' ' << e.Placement().extrusion[1]
      << ' ' << e.Placement().extrusion[2] << ':';
  switch (e.code) {
  case kDxfPoint:
    Put(out, e.Data<DxfPointData>().point);
    out << ' ' << e.Data<DxfPointData>().angle;
    break;
  case kDxfLine:
    Put(out, e.Data<DxfLineData>().start);
    Put(out, e.Data<DxfLineData>().end);
    break;
  case kDxfCircle:
    Put(out, e.Data<DxfCircleData>().centre);
    out << ' ' << e.Data<DxfCircleData>().radius;
    break;
  case kDxfArc: {
    const auto &d = e.Data<DxfArcData>();
    Put(out, d.centre);
    // An arc keeps its 230 value here: given -1, the shared prefix still shows 1, and only
    // extrusionZ tells the two apart.
    out << ' ' << d.radius << ' ' << d.startAngle << ' ' << d.endAngle << ' ' << d.extrusionZ;
    break;
  }
  case kDxfTrace:
  case kDxfSolid:
    for (const DxfPoint3 &p : e.Data<DxfCornerData>().corners)
      Put(out, p);
    break;
  case kDxfText: {
    const auto &d = e.Data<DxfTextData>();
    out << " [" << d.text << ']';
    PutText(out, d);
    break;
  }
  case kDxfAttdef:
  case kDxfAttrib: {
    const auto &d = e.Data<DxfAttribData>();
    out << " [" << d.value << "][" << d.prompt << "][" << d.tag << "] " << d.flags << ' '
        << d.fieldLength;
    PutText(out, d);
    break;
  }
  case kDxfPolyline: {
    const auto &d = e.Data<DxfPolylineData>();
    out << ' ' << d.verticesFollow << ' ' << d.flags << ' ' << d.startWidth << ' ' << d.endWidth
        << ' ' << d.meshM << ' ' << d.meshN << ' ' << d.smoothDensityM << ' ' << d.smoothDensityN
        << ' ' << d.smoothType;
    Put(out, d.elevation);
    for (const DxfEntity &v : d.vertices) {
      // The break comes before each vertex, as the caller ends the last line: a polyline with two
      // vertices takes three lines.
      out << "\n  ";
      Put(out, v);
    }
    break;
  }
  case kDxfVertex: {
    const auto &d = e.Data<DxfVertexData>();
    Put(out, d.point);
    out << ' ' << d.startWidth << ' ' << d.endWidth << ' ' << d.bulge << ' ' << d.flags << ' '
        << d.tangent;
    for (const std::int16_t i : d.meshIndices)
      out << ' ' << i;
    break;
  }
  case kDxfInsert: {
    const auto &d = e.Data<DxfInsertData>();
    out << " [" << d.blockName << "] " << d.attributesFollow;
    Put(out, d.insertion);
    out << ' ' << d.scaleX << ' ' << d.scaleY << ' ' << d.scaleZ << ' ' << d.rotation << ' '
        << d.columnCount << ' ' << d.rowCount << ' ' << d.columnSpacing << ' ' << d.rowSpacing;
    for (const DxfEntity &a : d.attributes) {
      out << "\n  ";
      Put(out, a);
    }
    break;
  }
  // A code without a case still leaves its shared prefix, so the entity isn't lost from the
  // comparison.
  default:
    break;
  }
}

} // namespace detail

// The ENTITIES section's entities, one per line, with the count of those
// skipped and the line that ended the data.
inline std::string EntitiesText(const DxfModel &model) {
  std::ostringstream out;
  // hexfloat stays set for every later real, nested ones included; the default six digits would
  // make 0.1 and 0.10000001 look equal.
  out << std::hexfloat << model.skippedEntities << " skipped, line " << model.overlongLine << '\n';
  for (const DxfEntity &e : model.entities) {
    detail::Put(out, e);
    out << '\n';
  }
  return out.str();
}

} // namespace plotra::testing
