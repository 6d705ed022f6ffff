// Entities of the ENTITIES section and of blocks, and the BLOCKS section.
//
// Each entity reader starts with the entity's 0 group current, reads its
// groups and stops at the next 0 group, which stays current for the caller.
// A group with an empty value changes nothing (an empty text style of a
// text or attribute gives "STANDARD"). Groups the model does not keep are
// skipped.
#include "plotra/dxf/dxf_converter.h"

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace plotra {

namespace {

struct Cursor {
  DxfScanner &scanner;
  std::int16_t &code;
  std::string_view &value;
  DxfGeometryPool *pool = nullptr; // where geometry records go; the heap without one

  bool Next() { return scanner.ReadGroup(code, value) == 0; }
  bool AtZero(std::string_view word) const { return code == 0 && DxfStartsWith(value, word); }
};

void SetReal(double &field, std::string_view value) {
  if (!value.empty()) field = DxfReal(value);
}

void SetInt(std::int16_t &field, std::string_view value) {
  if (!value.empty()) field = std::int16_t(DxfInt(value));
}

void SetText(DxfName &field, std::string_view value) {
  if (!value.empty()) field = value;
}

void SetStyle(DxfName &field, std::string_view value) {
  field = value.empty() ? std::string_view("STANDARD") : value;
}

// `field` from the group when it is group `own`; whether it was.
template <typename Field>
bool SetGroup(Field &field, std::int16_t own, std::int16_t code, std::string_view value) {
  if (code != own) return false;
  if constexpr (std::is_same_v<Field, double>)
    SetReal(field, value);
  else
    SetInt(field, value);
  return true;
}

// A coordinate of the point whose x group is `base` (y is base + 10, z
// base + 20).
bool SetCoordinate(DxfPoint3 &p, int base, std::int16_t code, std::string_view value) {
  if (code == base) {
    SetReal(p.x, value);
  } else if (code == base + 10) {
    SetReal(p.y, value);
  } else if (code == base + 20) {
    SetReal(p.z, value);
  } else {
    return false;
  }
  return true;
}

// The groups of one entity up to its next 0 group: `own` takes the groups
// of the geometry record and answers whether it took one; the common groups
// go to the entity. -2 when the data ends first.
template <typename Own> int ReadGroups(Cursor &c, DxfEntity &entity, Own own) {
  while (c.code != 0) {
    if (!own(c.code, c.value)) ReadDxfCommonGroup(entity, c.code, c.value, c.pool);
    if (!c.Next()) return -2;
  }
  return 0;
}

// An entity without nested entities: the group after its 0 group, its
// groups, its geometry record stored.
template <typename Data, typename Own>
int ReadSimpleEntity(Cursor &c, DxfEntity &entity, DxfEntityCode code, Own own) {
  DxfGeometryPtr record = MakeDxfGeometry<Data>(c.pool);
  auto *data = static_cast<Data *>(record.get());
  if (!c.Next()) return -2;
  if (ReadGroups(c, entity, [&](std::int16_t g, std::string_view v) { return own(*data, g, v); }) !=
      0)
    return -2;
  entity.code = code;
  entity.geometry = std::move(record);
  return 0;
}

int ReadPointEntity(Cursor &c, DxfEntity &e) {
  return ReadSimpleEntity<DxfPointData>(
      c, e, kDxfPoint, [](DxfPointData &d, std::int16_t g, std::string_view v) {
        return SetGroup(d.angle, 50, g, v) || SetCoordinate(d.point, 10, g, v);
      });
}

int ReadLineEntity(Cursor &c, DxfEntity &e) {
  return ReadSimpleEntity<DxfLineData>(
      c, e, kDxfLine, [](DxfLineData &d, std::int16_t g, std::string_view v) {
        return SetCoordinate(d.start, 10, g, v) || SetCoordinate(d.end, 11, g, v);
      });
}

int ReadCircleEntity(Cursor &c, DxfEntity &e) {
  return ReadSimpleEntity<DxfCircleData>(
      c, e, kDxfCircle, [](DxfCircleData &d, std::int16_t g, std::string_view v) {
        return SetGroup(d.radius, 40, g, v) || SetCoordinate(d.centre, 10, g, v);
      });
}

int ReadArcEntity(Cursor &c, DxfEntity &e) {
  const int result = ReadSimpleEntity<DxfArcData>(
      c, e, kDxfArc, [](DxfArcData &d, std::int16_t g, std::string_view v) {
        switch (g) {
        case 40:
          SetReal(d.radius, v);
          return true;
        case 50:
          SetReal(d.startAngle, v);
          return true;
        case 51:
          SetReal(d.endAngle, v);
          return true;
        case 230:
          SetReal(d.extrusionZ, v);
          return true;
        default:
          return SetCoordinate(d.centre, 10, g, v);
        }
      });
  if (result == 0) {
    // Seen from below, the arc's own x axis runs against the world's.
    auto &d = e.Data<DxfArcData>();
    d.centre.x *= d.extrusionZ;
    d.centre.z *= d.extrusionZ;
  }
  return result;
}

int ReadCornerEntity(Cursor &c, DxfEntity &e, DxfEntityCode code) {
  return ReadSimpleEntity<DxfCornerData>(c, e, code,
                                         [](DxfCornerData &d, std::int16_t g, std::string_view v) {
                                           for (int i = 0; i < 4; ++i)
                                             if (SetCoordinate(d.corners[i], 10 + i, g, v))
                                               return true;
                                           return false;
                                         });
}

// The groups a TEXT and an ATTRIB or ATTDEF read alike, `text` being the
// one the record shows (a TEXT's text, an attribute's value); the vertical
// alignment is not among them: 73 for a TEXT, 74 for an attribute.
template <typename Data>
bool SetTextGroup(Data &d, DxfName &text, std::int16_t g, std::string_view v) {
  switch (g) {
  case 1:
    SetText(text, v);
    return true;
  case 7:
    SetStyle(d.style, v);
    return true;
  case 40:
    SetReal(d.height, v);
    return true;
  case 41:
    SetReal(d.widthFactor, v);
    return true;
  case 50:
    SetReal(d.rotation, v);
    return true;
  case 51:
    SetReal(d.obliqueAngle, v);
    return true;
  case 71:
    SetInt(d.generationFlags, v);
    return true;
  case 72:
    SetInt(d.justification, v);
    return true;
  default:
    return SetCoordinate(d.insertion, 10, g, v) || SetCoordinate(d.alignment, 11, g, v);
  }
}

int ReadTextEntity(Cursor &c, DxfEntity &e) {
  return ReadSimpleEntity<DxfTextData>(
      c, e, kDxfText, [](DxfTextData &d, std::int16_t g, std::string_view v) {
        return SetGroup(d.verticalAlignment, 73, g, v) || SetTextGroup(d, d.text, g, v);
      });
}

bool SetAttribGroup(DxfAttribData &d, std::int16_t g, std::string_view v, bool withPrompt) {
  switch (g) {
  case 2:
    SetText(d.tag, v);
    return true;
  case 3:
    if (!withPrompt) return false;
    SetText(d.prompt, v);
    return true;
  case 70:
    SetInt(d.flags, v);
    return true;
  case 73:
    SetInt(d.fieldLength, v);
    return true;
  case 74:
    SetInt(d.verticalAlignment, v);
    return true;
  default:
    return SetTextGroup(d, d.value, g, v);
  }
}

int ReadAttribEntity(Cursor &c, DxfEntity &e, DxfEntityCode code) {
  const bool withPrompt = code == kDxfAttdef;
  return ReadSimpleEntity<DxfAttribData>(
      c, e, code, [withPrompt](DxfAttribData &d, std::int16_t g, std::string_view v) {
        return SetAttribGroup(d, g, v, withPrompt);
      });
}

// The vertices from the current 0 group VERTEX: each is kept at the next
// 0 group; the list ends with SEQEND current, or at the 0 group of the next
// entity when a writer left SEQEND out.
int ReadVertices(Cursor &c, DxfPolylineData &polyline) {
  for (;;) {
    DxfEntity vertex;
    vertex.code = kDxfVertex;
    DxfGeometryPtr record = MakeDxfGeometry<DxfVertexData>(c.pool);
    auto *data = static_cast<DxfVertexData *>(record.get());
    data->startWidth = polyline.startWidth;
    data->endWidth = polyline.endWidth;
    if (!c.Next()) return -2;
    const int read = ReadGroups(c, vertex, [&](std::int16_t g, std::string_view v) {
      switch (g) {
      case 40:
        SetReal(data->startWidth, v);
        return true;
      case 41:
        SetReal(data->endWidth, v);
        return true;
      case 42:
        SetReal(data->bulge, v);
        return true;
      case 50:
        SetReal(data->tangent, v);
        return true;
      case 70:
        SetInt(data->flags, v);
        return true;
      case 71:
      case 72:
      case 73:
      case 74:
        SetInt(data->meshIndices[g - 71], v);
        return true;
      default:
        return SetCoordinate(data->point, 10, g, v);
      }
    });
    if (read != 0) return -2;
    vertex.geometry = std::move(record);
    polyline.vertices.push_back(std::move(vertex));
    if (!c.AtZero("VERTEX")) return 0;
  }
}

int ReadPolylineEntity(Cursor &c, DxfEntity &e) {
  DxfGeometryPtr record = MakeDxfGeometry<DxfPolylineData>(c.pool);
  auto *data = static_cast<DxfPolylineData *>(record.get());
  bool startWidthRead = false, endWidthRead = false;
  if (!c.Next()) return -2;
  const int read = ReadGroups(c, e, [&](std::int16_t g, std::string_view v) {
    switch (g) {
    case 40:
      SetReal(data->startWidth, v);
      startWidthRead = true;
      return true;
    case 41:
      SetReal(data->endWidth, v);
      endWidthRead = true;
      return true;
    case 66:
      SetInt(data->verticesFollow, v);
      return true;
    case 70:
      SetInt(data->flags, v);
      return true;
    case 71:
      SetInt(data->meshM, v);
      return true;
    case 72:
      SetInt(data->meshN, v);
      return true;
    case 73:
      SetInt(data->smoothDensityM, v);
      return true;
    case 74:
      SetInt(data->smoothDensityN, v);
      return true;
    case 75:
      SetInt(data->smoothType, v);
      return true;
    default:
      return SetCoordinate(data->elevation, 10, g, v);
    }
  });
  if (read != 0) return -2;
  if (c.AtZero("VERTEX")) {
    if (startWidthRead && !endWidthRead) data->endWidth = data->startWidth;
    if (ReadVertices(c, *data) != 0) return -2;
  }
  e.code = kDxfPolyline;
  e.geometry = std::move(record);
  return 0;
}

// The attributes from the current 0 group ATTRIB up to the 0 group that is
// no ATTRIB (normally SEQEND), which stays current.
int ReadAttribList(Cursor &c, DxfInsertData &insert) {
  insert.attributes.clear();
  for (;;) {
    DxfEntity attribute;
    if (ReadAttribEntity(c, attribute, kDxfAttrib) != 0) return -2;
    insert.attributes.push_back(std::move(attribute));
    if (!c.AtZero("ATTRIB")) return 0;
  }
}

int ReadInsertEntity(Cursor &c, DxfEntity &e) {
  DxfGeometryPtr record = MakeDxfGeometry<DxfInsertData>(c.pool);
  auto *data = static_cast<DxfInsertData *>(record.get());
  const auto own = [&](std::int16_t g, std::string_view v) {
    switch (g) {
    case 2:
      SetText(data->blockName, v);
      return true;
    case 41:
      SetReal(data->scaleX, v);
      return true;
    case 42:
      SetReal(data->scaleY, v);
      return true;
    case 43:
      SetReal(data->scaleZ, v);
      return true;
    case 44:
      SetReal(data->columnSpacing, v);
      return true;
    case 45:
      SetReal(data->rowSpacing, v);
      return true;
    case 50:
      SetReal(data->rotation, v);
      return true;
    case 66:
      SetInt(data->attributesFollow, v);
      return true;
    case 70:
      SetInt(data->columnCount, v);
      return true;
    case 71:
      SetInt(data->rowCount, v);
      return true;
    default:
      return SetCoordinate(data->insertion, 10, g, v);
    }
  };
  if (!c.Next()) return -2;
  for (;;) {
    if (ReadGroups(c, e, own) != 0) return -2;
    if (!c.AtZero("ATTRIB")) break;
    if (ReadAttribList(c, *data) != 0) return -2;
    if (!c.AtZero("SEQEND")) break;
    // The groups of the SEQEND that closes the attributes count as the
    // INSERT's own.
    if (!c.Next()) return -2;
  }
  e.code = kDxfInsert;
  e.geometry = std::move(record);
  return 0;
}

// Reads groups up to the next 0 group; false when the data ends first.
bool SkipEntity(Cursor &c) {
  do {
    if (!c.Next()) return false;
  } while (c.code != 0);
  return true;
}

// The field of group `code` (38, 39, 210, 220 or 230) of a placement record.
double &PlacementField(DxfPlacementData &placement, std::int16_t code) {
  switch (code) {
  case 38:
    return placement.elevation;
  case 39:
    return placement.thickness;
  default:
    return placement.extrusion[(code - 210) / 10];
  }
}

// A placement group's value: an entity gets its placement record only for
// a value other than the default.
void SetPlacement(DxfEntity &entity, std::int16_t code, std::string_view value,
                  DxfGeometryPool *pool) {
  if (value.empty()) return;
  const double v = DxfReal(value);
  if (entity.placement == nullptr) {
    DxfPlacementData defaults;
    if (PlacementField(defaults, code) == v) return;
  }
  PlacementField(entity.PlacementToChange(pool), code) = v;
}

} // namespace

bool ReadDxfCommonGroup(DxfEntity &entity, std::int16_t code, std::string_view value,
                        DxfGeometryPool *pool) {
  switch (code) {
  case 5:
    SetText(entity.handle, value);
    return true;
  case 6:
    SetText(entity.lineType, value);
    return true;
  case 8:
    SetText(entity.layer, value);
    return true;
  case 38:
  case 39:
  case 210:
  case 220:
  case 230:
    SetPlacement(entity, code, value, pool);
    return true;
  case 62:
    SetInt(entity.colour, value);
    return true;
  case 67:
    return true;
  default:
    return false;
  }
}

int DxfConverter::ReadEntity(DxfScanner &scanner, DxfEntity &entity, std::int16_t &code,
                             std::string_view &value, DxfGeometryPool *pool) {
  Cursor c{scanner, code, value, pool};
  if (code < 0 && !c.Next()) return -3;
  if (code != 0) return 0;
  // A name that starts with a kind's name is that kind ("LINEX" is a
  // LINE): the kinds are tried among those of the name's first letter
  // only, in the order of the whole list.
  int result = 0;
  switch (value.empty() ? '\0' : value[0]) {
  case 'L':
    if (!DxfStartsWith(value, "LINE")) return 0;
    result = ReadLineEntity(c, entity);
    break;
  case 'P':
    if (DxfStartsWith(value, "POINT")) {
      result = ReadPointEntity(c, entity);
    } else if (DxfStartsWith(value, "POLYLINE")) {
      result = ReadPolylineEntity(c, entity);
    } else {
      return 0;
    }
    break;
  case 'C':
    if (!DxfStartsWith(value, "CIRCLE")) return 0;
    result = ReadCircleEntity(c, entity);
    break;
  case 'A':
    if (DxfStartsWith(value, "ARC")) {
      result = ReadArcEntity(c, entity);
    } else if (DxfStartsWith(value, "ATTDEF")) {
      result = ReadAttribEntity(c, entity, kDxfAttdef);
    } else if (DxfStartsWith(value, "ATTRIB")) {
      result = ReadAttribEntity(c, entity, kDxfAttrib);
    } else {
      return 0;
    }
    break;
  case 'T':
    if (DxfStartsWith(value, "TRACE")) {
      result = ReadCornerEntity(c, entity, kDxfTrace);
    } else if (DxfStartsWith(value, "TEXT")) {
      result = ReadTextEntity(c, entity);
    } else {
      return 0;
    }
    break;
  case 'S':
    if (!DxfStartsWith(value, "SOLID")) return 0;
    result = ReadCornerEntity(c, entity, kDxfSolid);
    break;
  case 'I':
    if (!DxfStartsWith(value, "INSERT")) return 0;
    result = ReadInsertEntity(c, entity);
    break;
  default:
    return 0; // VERTEX outside a POLYLINE among them
  }
  return result == 0 ? entity.code : -3;
}

namespace {

// Reads the entities from the current 0 group up to a 0 group that `stop`
// accepts (left current; answers true) or the end of the data (false).
// Entities of names the model does not hold are counted in `skipped`.
template <typename Keep, typename Stop>
bool ReadEntityRun(DxfConverter &converter, Cursor &c, std::size_t &skipped, Keep keep, Stop stop) {
  for (;;) {
    if (c.code == 0 && stop(c.value)) return true;
    DxfEntity entity;
    const int result = converter.ReadEntity(c.scanner, entity, c.code, c.value, c.pool);
    if (result > 0) {
      keep(std::move(entity));
      continue;
    }
    if (result < 0) return false;
    // A name the model does not hold: skipped with all its groups. The
    // SEQEND that closes vertices or attributes is no entity of its own.
    if (!c.AtZero("SEQEND")) ++skipped;
    if (!SkipEntity(c)) return false;
  }
}

} // namespace

bool DxfConverter::StartEntitiesSection(DxfScanner &scanner, std::int16_t &code,
                                        std::string_view &value) {
  if (scanner.FindSection("ENTITIES") != 0) return false;
  Cursor c{scanner, code, value};
  if (!c.Next()) return false;
  return code == 0 || SkipEntity(c);
}

DxfConverter::RunEnd DxfConverter::ReadEntitiesUpTo(DxfScanner &scanner, std::int16_t &code,
                                                    std::string_view &value, std::size_t limit,
                                                    DxfEntityList &out, std::size_t &skipped,
                                                    DxfGeometryPool *pool) {
  Cursor c{scanner, code, value, pool};
  bool atLimit = false;
  ReadEntityRun(
      *this, c, skipped, [&](DxfEntity &&e) { out.push_back(std::move(e)); },
      [&](std::string_view v) {
        atLimit = scanner.GroupStart() >= limit;
        return atLimit || DxfStartsWith(v, "ENDSEC");
      });
  return atLimit ? RunEnd::kLimit : RunEnd::kSectionEnd;
}

void DxfConverter::ReadBlocksSection(DxfScanner &scanner, DxfModel &model) {
  if (scanner.FindSection("BLOCKS") != 0) return;
  std::int16_t code = 0;
  std::string_view value;
  while (scanner.ReadGroup(code, value) == 0) {
    if (code != 0) continue;
    if (DxfStartsWith(value, "ENDSEC")) return;
    if (DxfStartsWith(value, "BLOCK") && ReadBlock(scanner, model) != 0) return;
  }
}

int DxfConverter::ReadBlock(DxfScanner &scanner, DxfModel &model) {
  DxfBlockRecord block;
  std::int16_t code = 0;
  std::string_view value;
  Cursor c{scanner, code, value, model.geometryPool.get()};
  if (!c.Next()) return 2;
  while (code != 0) {
    switch (code) {
    case 2:
      SetText(block.name, value);
      break;
    case 70:
      SetInt(block.flags, value);
      break;
    default:
      SetCoordinate(block.base, 10, code, value);
      break;
    }
    if (!c.Next()) return 2;
  }
  DxfBlockEntities &shared = *model.blockEntities;
  const std::size_t first = shared.size();
  const bool ended = ReadEntityRun(
      *this, c, model.skippedEntities,
      [&](DxfEntity &&e) {
        if (shared.size() == kMostBlockEntities) throw std::bad_alloc();
        shared.push_back(std::move(e));
      },
      [](std::string_view v) { return DxfStartsWith(v, "ENDBLK") || DxfStartsWith(v, "ENDSEC"); });
  if (!ended) {
    while (shared.size() > first)
      shared.pop_back();
    return 2;
  }
  const bool endOfSection = DxfStartsWith(value, "ENDSEC");
  block.entities = DxfEntitySpan(shared, first, shared.size() - first);
  model.blocks.push_back(std::move(block));
  return endOfSection ? 1 : 0;
}

} // namespace plotra
