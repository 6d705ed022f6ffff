// The shape records of the native drawing file: the head every shape shares
// and the part of each class. Writing always uses the newest layout; reading
// follows the file's version. The type code in front of a record is written
// by the shape but read by the layer reader, which picks the class by it.
#include "plotra/document/drawing_records.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/sticky_point.h"

#include <limits>

namespace plotra {

namespace {

// x goes before y, and both pass through Real in either direction, so this one routine fixes the
// layout of a point. CPolyShape counts on it when it sizes a vertex as two reals.
void SerializePoint(DrawingArchive &file, CadPoint &p) {
  file.Real(p.x);
  file.Real(p.y);
}

// The class a type code names; 0 for none.
int ClassOf(int type) {
  // The range tests need the type codes of a family to be contiguous. Families answer 1 to 4 and
  // the four single-type classes answer their own code, so those codes must stay different from 1
  // to 4 for the switch in MakeShapeForType to work.
  if (type >= kTypeRectangle && type <= kTypeTwoPointEllipse) return 1;
  if (type >= kTypePolyline && type <= kTypeThreePointArc) return 2;
  if (type >= kTypeArc && type <= kTypeChord) return 3;
  if (type == kTypeCircle || type == kTypeEllipse) return 4;
  if (type == kTypeText || type == kTypePicture || type == kTypePoint || type == kTypeGroup)
    return type;
  return 0;
}

} // namespace

// Two codes without a class do not count as the same class, hence the test against 0 before the
// comparison.
bool SameShapeClass(int a, int b) {
  return ClassOf(a) != 0 && ClassOf(a) == ClassOf(b);
}

// Answers null for a code without a class. Picture and group return before SetType, because their
// class alone settles what they are; the others serve as one class for a family or go the same way
// as one.
std::unique_ptr<CObjShape> MakeShapeForType(int typeCode) {
  std::unique_ptr<CObjShape> shape;
  switch (ClassOf(typeCode)) {
  case 1:
    shape = std::make_unique<CRectShape>();
    break;
  case 2:
    shape = std::make_unique<CPolyShape>();
    break;
  case 3:
    shape = std::make_unique<CArcShape>();
    break;
  case 4:
    shape = std::make_unique<CEllipseShape>();
    break;
  case kTypeText:
    shape = std::make_unique<CTextShape>();
    break;
  case kTypePoint:
    shape = std::make_unique<CPointShape>();
    break;
  case kTypePicture:
    return std::make_unique<CPictShape>();
  case kTypeGroup:
    return std::make_unique<CGroupShape>();
  default:
    return nullptr;
  }
  shape->SetType(typeCode, false);
  return shape;
}

// The head. Reading leaves the stored shape number in the shape (and in the
// archive) until the drawing gives the shape its own.
bool CObjShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (writing) {
    auto code = std::uint16_t(GetType());
    file.U16(code);
  }
  file.Byte(flags_);
  std::int32_t number = number_;
  file.I32(number);
  if (!writing) {
    number_ = number;
    file.storedShapeNumber = number;
  }
  // A name is in the record from version 5 on. For an older file the shape keeps the name it has.
  if (version > 4) {
    std::string name = writing ? Name() : std::string();
    file.Text(name);
    if (!writing) SetName(std::move(name));
  }
  // When reading, the value computed here is just a placeholder that U16 replaces with the stored
  // flag.
  std::uint16_t hasStyle = hasOwnStyle_ ? 1 : 0;
  file.U16(hasStyle);
  if (hasStyle == 1) {
    // Applies when reading into a shape that has no style of its own yet: an empty one is
    // installed first, so that SerializeStyle fills a style the shape really uses.
    if (!hasOwnStyle_) SetOwnStyle(PackedStyle());
    SerializeStyle(file, style_);
  }
  if (version > 14) {
    // The action takes 16 bits in the file but 8 in the shape, so the word goes through a local
    // and loses its high byte on reading: 0x0103 becomes 3.
    std::uint16_t action = action_;
    file.U16(action);
    action_ = std::uint8_t(action);
    file.Byte(flowAction_);
  }
  // Line heads joined the shared head in version 16. Rectangle-class records of versions 5 to 15
  // keep them in their own tail instead.
  if (version > 15) {
    file.I16(headStart_);
    file.I16(headEnd_);
  }
  if (version > 14) {
    std::uint8_t hasSticky = HasStickyPoints() ? 1 : 0;
    file.Byte(hasSticky);
    if (hasSticky == 1) {
      StickyTableRecord table;
      if (writing) {
        const auto toRecord = [](const StickyPoint &p) {
          // The initialiser is positional and runs from a2 down to a0 and b2 down to b0, while the
          // placement rebuilt on reading runs upwards from a0. Keep both orders when touching
          // either side.
          return StickyPointRecord{p.number,   p.position.x, p.position.y, p.place.a2, p.place.a1,
                                   p.place.a0, p.place.b2,   p.place.b1,   p.place.b0};
        };
        for (const auto &p : StickyPoints()->Male())
          table.male.push_back(toRecord(*p));
        for (const auto &p : StickyPoints()->Female())
          table.female.push_back(toRecord(*p));
      }
      SerializeStickyTable(file, table);
      // The table is built after the whole record has been read without failure, so a broken file
      // leaves no partial set of points. Points keep their stored numbers and file order.
      if (!writing && file.Ok()) {
        StickyPointTable &own = EnsureStickyPoints();
        for (int sex : {kSexMale, kSexFemale}) {
          for (const StickyPointRecord &r : sex == kSexMale ? table.male : table.female) {
            const StickyPlacement place{r.a0, r.a1, r.a2, r.b0, r.b1, r.b2};
            own.Append(sex, place, CadPoint{r.x, r.y}, r.number);
          }
        }
      }
    }
  }
  return file.Ok();
}

bool CPointShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  SerializePoint(file, point);
  return file.Ok();
}

bool CRectShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  SerializePoint(file, p0);
  SerializePoint(file, p1);
  SerializePoint(file, p2);
  // The word must be consumed whatever it holds, or the next record would start two bytes early.
  // 0xFFFF sets both heads to -1; a code LineHeadsFromOldCode does not know leaves the heads as
  // they are.
  if (!writing && version >= 5 && version <= 15) {
    std::uint16_t code = 0;
    file.U16(code);
    if (code == 0xFFFF) {
      SetLineHeadStart(-1);
      SetLineHeadEnd(-1);
    } else if (const auto heads = LineHeadsFromOldCode(code)) {
      SetLineHeadStart(heads->first);
      SetLineHeadEnd(heads->second);
    }
  }
  return file.Ok();
}

bool CArcShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  SerializePoint(file, centre);
  SerializePoint(file, radii);
  file.Real(start);
  file.Real(end);
  // Versions 5 to 8 add a word after the angles. The value 1 means the two angles are stored in
  // exchanged order; other values are read and ignored.
  if (!writing && version >= 5 && version <= 8) {
    std::uint16_t swapped = 0;
    file.U16(swapped);
    if (swapped == 1) std::swap(start, end);
  }
  return file.Ok();
}

bool CEllipseShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  // These fields use Double where the neighbouring classes use Real. Switching to SerializePoint
  // would tie them to the width Real takes.
  file.Double(centre.x);
  file.Double(centre.y);
  file.Double(radii.x);
  file.Double(radii.y);
  return file.Ok();
}

bool CPolyShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  if (writing) {
    // The count is 16 bits; a longer shape cannot be stored without loss.
    if (vertices_.size() > std::numeric_limits<std::uint16_t>::max()) {
      file.Fail();
      return false;
    }
    auto count = std::uint16_t(vertices_.size());
    file.U16(count);
    for (CadPoint &v : vertices_)
      SerializePoint(file, v);
    return file.Ok();
  }
  std::uint16_t count = 0;
  file.U16(count);
  // The count is checked before memory is reserved for it. The second argument is the size of one
  // vertex, for example 16 when a real takes 8 bytes.
  if (!file.CountFits(count, 2 * std::size_t(RealWidthForVersion(version)))) return false;
  vertices_.reserve(count);
  for (int i = 0; i < count; ++i) {
    CadPoint v;
    SerializePoint(file, v);
    // For a new shape i is one past the vertices read so far, so the loop relies on SetPoint to
    // append there, and to do so without a view.
    SetPoint(i, v.x, v.y, nullptr);
  }
  return file.Ok();
}

bool CTextShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  SerializePoint(file, anchor);
  // The second point is reached through Second and SetSecond, so it travels in a local and is put
  // back after reading.
  CadPoint second = Second();
  SerializePoint(file, second);
  if (!writing) SetSecond(second);
  std::string t = writing ? text.str() : std::string();
  file.ShortText(t);
  if (!writing) text = std::move(t);
  if (writing || version >= 15) {
    auto font = std::uint16_t(fontHandle);
    file.U16(font);
    fontHandle = std::int16_t(font);
    SerializeTextFormatBlock(file, ownFormat);
    return file.Ok();
  }
  // Older tails: font and format packed into the first word.
  const std::size_t tail = version < 8 ? 12 : version == 8 ? 24 : 20;
  std::uint32_t packed = 0, size = 0;
  file.U32(packed);
  if (version < 8) file.U32(size);
  file.Skip(tail - (version < 8 ? 8 : 4));
  // The low 8 bits hold the font handle, the next 12 the third argument of Set, then two fields of
  // 2 bits and one of 1 bit. For 0x01512C05 the handle is 5 and the call is Set(1, 1, 300, 1).
  fontHandle = std::int16_t(packed & 0xFF);
  ownFormat.emplace();
  ownFormat->Set(int((packed >> 20) & 3), int((packed >> 22) & 3), int((packed >> 8) & 0xFFF),
                 int((packed >> 24) & 1));
  // The archive keeps a pointer to this shape along with the size, so the shape must stay alive at
  // its address until the list is worked off.
  if (version < 8) file.oldTextFontSizes.emplace_back(this, size);
  return file.Ok();
}

bool CPictShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  SerializePoint(file, p0);
  SerializePoint(file, p1);
  file.U16(mode_);
  // Files up to version 8 have 8 more bytes between the mode and the size. Version 8 is the one
  // that has these bytes and a picture name as well.
  if (!writing && version <= 8) file.Skip(8);
  file.I32(width_);
  file.I32(height_);
  if (writing || version > 7) {
    file.Text(pictureName_);
    return file.Ok();
  }
  // Older files carry the picture itself; the reader registers it.
  DibPtr dib = ReadPicture(file);
  if (!dib) return false;
  file.inlinePictures.emplace_back(this, std::move(dib));
  return file.Ok();
}

bool CGroupShape::Serialize(DrawingArchive &file, int version, bool writing) {
  if (!CObjShape::Serialize(file, version, writing)) return false;
  if (writing) {
    WriteLayerRecord(file, MemberList(), false);
    return file.Ok();
  }
  // Groups can contain groups, and each level recurses through ReadLayerRecord. The limit keeps a
  // deeply nested file from exhausting the stack.
  if (file.groupDepth >= kMaxGroupDepth) {
    file.Fail();
    return false;
  }
  ++file.groupDepth;
  std::unique_ptr<LayerRecord> record = ReadLayerRecord(file, false);
  // Lowered before the null test, so a failed read also leaves the depth balanced.
  --file.groupDepth;
  if (!record) return false;
  ApplyLayerAttributes(*record, MemberList(), true);
  for (auto &member : record->shapes)
    AddMember(member.release());
  MemberList().memberList = 1;
  return file.Ok();
}

} // namespace plotra
