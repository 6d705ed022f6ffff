// The header and the LTYPE, LAYER and STYLE tables.
#include "plotra/document/geometry.h"
#include "plotra/dxf/dxf_converter.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace plotra {

namespace {

// An empty value gives 0 and is stored, unlike in the entity readers, where an empty group leaves
// the field as it was. Only the low 16 bits are kept, so 65537 becomes 1.
std::int16_t Int16(std::string_view value) {
  return std::int16_t(DxfInt(value));
}

// The word is matched as a prefix, so a value with text after the word still counts.
bool IsZeroGroup(std::int16_t code, std::string_view value, std::string_view word) {
  return code == 0 && DxfStartsWith(value, word);
}

// Reads a table's entries up to and including its ENDTAB: a 0 group with
// the entry name starts an entry with the defaults; the entry before it is
// then whole, and `keep` moves it into the list or leaves it. The last
// entry is whole at ENDTAB and dropped when the data ends.
template <typename Record, typename Apply, typename Keep>
void ReadEntries(DxfScanner &scanner, std::string_view entryName, Apply apply, Keep keep) {
  // Empty until the first entry starts, so groups of the table itself that come before it, such as
  // its entry count, are dropped.
  std::optional<Record> entry;
  std::int16_t code = 0;
  std::string_view value;
  while (scanner.ReadGroup(code, value) == 0) {
    // Tested ahead of the other 0 groups, which are passed over: otherwise the read would run on
    // into the next table.
    if (IsZeroGroup(code, value, "ENDTAB")) {
      if (entry) keep(std::move(*entry));
      return;
    }
    if (code == 0) {
      if (DxfStartsWith(value, entryName)) {
        // Handed over before emplace, which destroys the record held so far.
        if (entry) keep(std::move(*entry));
        entry.emplace();
      }
      // A 0 group of another name does not close the entry; the groups after it still go to that
      // entry.
      continue;
    }
    if (entry) apply(*entry, code, value);
  }
}

} // namespace

// The results of the version check and of the tables are not looked at: a file of another version,
// or one without tables, still has its blocks and entities read.
void DxfConverter::ReadFile(DxfScanner &scanner, DxfModel &model) {
  CheckVersion(scanner, model);
  ReadTables(scanner, model);
  ReadBlocksSection(scanner, model);
  ReadEntitiesSection(scanner, model);
  // Taken last, because ReadEntitiesSection replaces the scanner with the one of the piece it
  // finished on.
  model.overlongLine = scanner.OverlongLine();
}

DxfModel ReadDxfModel(std::string_view bytes, DxfConverter &converter) {
  DxfModel model;
  DxfScanner scanner(bytes);
  converter.ReadFile(scanner, model);
  return model;
}

// Answers 1 for exactly "AC1009" and -1 for anything else, a file without a header included. The
// version found is stored in either case.
int DxfConverter::CheckVersion(DxfScanner &scanner, DxfModel &model) {
  if (scanner.FindSection("HEADER") != 0) return -1;
  std::int16_t code = 0;
  std::string_view value;
  std::string variable;
  while (scanner.ReadGroup(code, value) == 0 && code != 0) {
    if (code == 9) {
      // A 9 group names the variable and the groups after it carry its value, so the name has to
      // outlive the next read into `value`.
      variable = std::string(value);
    } else if (variable == "$ACADVER" && code == 1) {
      model.header.acadVersion = std::string(value);
    }
  }
  return model.header.acadVersion == "AC1009" ? 1 : -1;
}

// The section is looked up again for each kind, since ReadTable leaves the scanner past the table
// it read or at the section's end. Answers 1 when the section is missing or the data ends early,
// and the kinds not yet reached then get no records.
int DxfConverter::ReadTables(DxfScanner &scanner, DxfModel &model) {
  for (const int kind : {kDxfLineTypeTable, kDxfLayerTable, kDxfStyleTable}) {
    if (scanner.FindSection("TABLES") != 0) return 1;
    const int result = ReadTable(scanner, model, kind);
    if (result == 1) return 1;
    // One default record stands in for a table the section lacks. A table that is present but has
    // no entries adds none.
    if (result == 2) {
      if (kind == kDxfLineTypeTable) model.lineTypes.Add({});
      if (kind == kDxfLayerTable) model.layers.emplace_back();
      if (kind == kDxfStyleTable) model.styles.Add({});
    }
  }
  return 0;
}

// Answers 0 when the table was read, 1 when the data ends first, 2 when the section ends without
// the table, 3 for kind 0 and 4 at an unknown table name.
int DxfConverter::ReadTable(DxfScanner &scanner, DxfModel &model, int kind) {
  if (kind == 0) return 3;
  bool read = false;
  std::int16_t code = 0;
  std::string_view value;
  for (;;) {
    if (scanner.ReadGroup(code, value) != 0) return 1;
    if (IsZeroGroup(code, value, "ENDTAB")) {
      // The wanted table's own ENDTAB is consumed by ReadEntries, so one met here closes a
      // different table.
      if (read) return 0;
      continue;
    }
    if (IsZeroGroup(code, value, "ENDSEC")) return read ? 0 : 2;
    if (!IsZeroGroup(code, value, "TABLE")) continue;
    // The table's own groups up to its first entry; its 2 group names it.
    for (;;) {
      // Peeked, not read: the 0 group may be the ENDTAB of a table without entries, which the
      // outer loop has to see.
      std::int16_t next = code;
      std::string_view nextValue;
      if (scanner.PeekGroup(next, nextValue) != 0) return 1;
      if (next == 0) break;
      scanner.ReadGroup(code, value);
      if (code != 2) continue;
      // Stays 0 for the known tables the model does not keep; `kind` is not 0 here, so they never
      // match.
      int named = 0;
      if (DxfStartsWith(value, "LTYPE")) {
        named = kDxfLineTypeTable;
      } else if (DxfStartsWith(value, "LAYER")) {
        named = kDxfLayerTable;
      } else if (DxfStartsWith(value, "STYLE")) {
        named = kDxfStyleTable;
      } else if (!DxfStartsWith(value, "VPORT") && !DxfStartsWith(value, "APPID") &&
                 !DxfStartsWith(value, "VIEW") && !DxfStartsWith(value, "UCS") &&
                 !DxfStartsWith(value, "DWGMGR") && !DxfStartsWith(value, "DIMSTYLE")) {
        // Ends the search for this kind even if its table comes later in the section.
        return 4;
      }
      if (named != kind) continue;
      // From here the end of the section or the next ENDTAB answers 0, but data that ends first
      // still answers 1.
      read = true;
      if (kind == kDxfLineTypeTable) ReadLineTypeTable(scanner, model);
      if (kind == kDxfLayerTable) ReadLayerTable(scanner, model);
      if (kind == kDxfStyleTable) ReadStyleTable(scanner, model);
      break;
    }
  }
}

void DxfConverter::ReadLineTypeTable(DxfScanner &scanner, DxfModel &model) {
  ReadEntries<DxfLineTypeRecord>(
      scanner, "LTYPE",
      [](DxfLineTypeRecord &r, std::int16_t code, std::string_view value) {
        switch (code) {
        case 2:
          r.name = value;
          break;
        case 3:
          r.description = value;
          break;
        case 40:
          r.totalLength = DxfReal(value);
          break;
        case 49:
          // An empty value adds no dash, where DxfReal would give one of length 0. The list grows
          // by the 49 groups alone; the count in group 73 is stored beside it and not compared.
          if (!value.empty()) r.dashes.push_back(DxfReal(value));
          break;
        case 70:
          r.flags = Int16(value);
          break;
        case 72:
          r.alignment = Int16(value);
          break;
        case 73:
          r.dashCount = Int16(value);
          break;
        default:
          break;
        }
      },
      [&model](DxfLineTypeRecord &&entry) { model.lineTypes.Add(std::move(entry)); });
}

void DxfConverter::ReadLayerTable(DxfScanner &scanner, DxfModel &model) {
  ReadEntries<DxfLayerRecord>(
      scanner, "LAYER",
      [](DxfLayerRecord &r, std::int16_t code, std::string_view value) {
        switch (code) {
        case 2:
          r.name = value;
          break;
        case 6:
          r.lineType = value;
          break;
        case 62:
          // The sign is kept: DXF marks a layer that is switched off by a negative colour.
          r.colour = Int16(value);
          break;
        case 70:
          r.flags = Int16(value);
          break;
        default:
          break;
        }
      },
      [&model](DxfLayerRecord &&entry) {
        // Layers past the limit are counted but not stored, so the list stays bounded however many
        // the file has.
        if (model.layers.size() < kDxfLayersKept)
          model.layers.emplace_back(std::move(entry));
        else
          ++model.layersBeyond;
      });
}

void DxfConverter::ReadStyleTable(DxfScanner &scanner, DxfModel &model) {
  ReadEntries<DxfStyleRecord>(
      scanner, "STYLE",
      [](DxfStyleRecord &r, std::int16_t code, std::string_view value) {
        switch (code) {
        case 2:
          r.name = value;
          break;
        case 3:
          r.fontFile = value;
          // Derived from the same group as the path, so the two fields change together.
          r.fontName = FileNameFromPath(value, true);
          break;
        case 4:
          r.bigFontFile = value;
          break;
        case 40:
          r.fixedHeight = DxfReal(value);
          break;
        case 41:
          r.widthFactor = DxfReal(value);
          break;
        case 42:
          r.lastHeight = DxfReal(value);
          break;
        case 50:
          r.obliqueAngle = DxfReal(value);
          break;
        case 70:
          r.flags = Int16(value);
          break;
        case 71:
          r.generationFlags = Int16(value);
          break;
        default:
          break;
        }
      },
      [&model](DxfStyleRecord &&entry) { model.styles.Add(std::move(entry)); });
}

} // namespace plotra
