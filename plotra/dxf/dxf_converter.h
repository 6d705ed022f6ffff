// The DXF converter: what one read or one write of a DXF file shares (the
// colour table and the font metrics of text heights) and the stages that
// read an ASCII DXF file into the parse model.
//
// Reading never fails on content: every stage starts with its own search
// for its section from the start of the data, so sections may come in any
// order, and whatever a stage cannot read (a missing section, a cut-off
// entity or block, an unknown table or entity) is left out while everything
// read before it stays. Files of every version are read alike; only their
// R12 entities and tables are taken.
#pragma once

#include "plotra/dxf/aci_colors.h"
#include "plotra/dxf/dxf_model.h"
#include "plotra/dxf/dxf_scanner.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plotra {

// Table kinds.
enum DxfTableKind : int {
  kDxfDefaultEntry = 3,
  kDxfLineTypeTable = 4,
  kDxfLayerTable = 5,
  kDxfStyleTable = 6,
};

class DxfConverter {
public:
  DxfConverter() = default;
  DxfConverter(const DxfConverter &) = delete;
  DxfConverter &operator=(const DxfConverter &) = delete;

  const AciColorTable &Colors() const { return AciColors(); }

  // ---- text heights ----
  // descent / (ascent - internal leading) of the face at a height of 10
  // pixels: a DXF text height is the font size / (1 + ratio). The ratio of
  // the last face measured stays when a face cannot be measured (an empty
  // name); it is 0 before the first. The same on every device: a font's
  // metrics are its face's, scaled.
  double FontDescentRatio(std::string_view faceName);

  // ---- reading (all stages read `model`'s file through `scanner`) ----
  // Every stage of a read in order: header, tables, blocks, entities.
  void ReadFile(DxfScanner &scanner, DxfModel &model);

  // 1 when $ACADVER is "AC1009", else -1 (nothing depends on it).
  int CheckVersion(DxfScanner &scanner, DxfModel &model);
  // Line types, layers and styles: 1 without a TABLES section (nothing
  // added) or on a failed read, else 0. A kind without its table gets one
  // default entry, unless a table of an unknown name came first.
  int ReadTables(DxfScanner &scanner, DxfModel &model);
  // 0 read, 1 read failed, 2 no table of that kind, 3 no kind, 4 a table of
  // an unknown name came first.
  int ReadTable(DxfScanner &scanner, DxfModel &model, int kind);
  void ReadLineTypeTable(DxfScanner &scanner, DxfModel &model);
  void ReadLayerTable(DxfScanner &scanner, DxfModel &model);
  void ReadStyleTable(DxfScanner &scanner, DxfModel &model);

  // The ENTITIES section. A large one is read in pieces side by side (see
  // plotra/thread_team/side_by_side.h), up to `readThreads` (0: as many as the
  // machine runs at once, at most 4) of at least `readPieceBytes` each:
  // each piece starts where an entity seems to start, and is taken only
  // when the piece before it, read on to its end, stops at that very group
  // (else that piece is read again after it), so the model is the one a
  // read from start to end gives.
  void ReadEntitiesSection(DxfScanner &scanner, DxfModel &model);
  unsigned readThreads = 0;
  std::size_t readPieceBytes = std::size_t(1) << 20;

  // Finds the ENTITIES section and reads up to its first 0 group; false
  // when there is none or the data ends first.
  bool StartEntitiesSection(DxfScanner &scanner, std::int16_t &code, std::string_view &value);
  // Reads entities from the current 0 group into `out`; entities of names
  // the model does not hold are skipped and counted in `skipped`. Stops at
  // the first 0 group between entities that starts at or after `limit`
  // (kLimit, that group current), or at ENDSEC or the end of the data.
  // Geometry records go to `pool` (the heap without one).
  enum class RunEnd { kSectionEnd, kLimit };
  RunEnd ReadEntitiesUpTo(DxfScanner &scanner, std::int16_t &code, std::string_view &value,
                          std::size_t limit, DxfEntityList &out, std::size_t &skipped,
                          DxfGeometryPool *pool = nullptr);
  void ReadBlocksSection(DxfScanner &scanner, DxfModel &model);
  // Reads one BLOCK up to ENDBLK (answers 0) or ENDSEC (answers 1); a
  // block cut off by the end of the data is dropped (answers 2).
  int ReadBlock(DxfScanner &scanner, DxfModel &model);

  // Reads the entity whose 0 group is current (a negative code reads a
  // group first) and leaves the next 0 group current. Answers the entity
  // code, 0 for a name it does not hold (nothing read), or -3 when the data
  // ended inside the entity. Its geometry record goes to `pool` (the heap
  // without one), which must outlive the entity.
  int ReadEntity(DxfScanner &scanner, DxfEntity &entity, std::int16_t &code,
                 std::string_view &value, DxfGeometryPool *pool = nullptr);

private:
  double lastDescentRatio_ = 0;
};

// The common groups of every entity (handle, line type, layer, elevation,
// thickness, colour, extrusion); false for a code that is none of them. A
// placement record, when a value needs one, is made in `pool` (on the heap
// without one), which must outlive the entity.
bool ReadDxfCommonGroup(DxfEntity &entity, std::int16_t code, std::string_view value,
                        DxfGeometryPool *pool = nullptr);

// The whole file read into a model.
DxfModel ReadDxfModel(std::string_view bytes, DxfConverter &converter);

} // namespace plotra
