/*
 * Maps the settings structure to the sections and keys of a profile file. A table pairs each text
 * key with an accessor that returns a reference to its member, so the same entry serves reading
 * and writing. Reading first gathers the wanted keys, then walks the file once and fills a new
 * GeoSettings. The close step writes the table and the page index in one call, while the
 * projection edits and the tray choice are read with the rest but saved by functions of their own.
 */
#include "terravix/core/settings.h"

namespace terravix {

using platform::profile::ProfileFile;

// Makes a lambda without captures, which converts to the plain function pointer that the tables
// store. It returns a reference, so the caller can read the member or assign to it.
#define TERRAVIX_FIELD(member) [](GeoSettings &s) -> std::string & { return s.member; }

namespace {

// The keys of one datum, in the order they are read and written. Their
// spelling ("InverseFlatening") is what existing files hold.
constexpr const char *kDatumKeys[10] = {
    "DatumName", "SemiMajorAxis", "InverseFlatening", "ScaleDifference", "XRotation",
    "YRotation", "ZRotation",     "XShift",           "YShift",          "ZShift"};

using Field = std::string &(*)(GeoSettings &);

// Entry i belongs to kDatumKeys[i]: entry 2, for example, ties "InverseFlatening" to
// inverseFlattening. The members are all strings, so the compiler would not notice two swapped
// entries; keep both lists in step.
const Field kBlueFields[10] = {TERRAVIX_FIELD(blueDatum.name),
                               TERRAVIX_FIELD(blueDatum.semiMajorAxis),
                               TERRAVIX_FIELD(blueDatum.inverseFlattening),
                               TERRAVIX_FIELD(blueDatum.scaleDifference),
                               TERRAVIX_FIELD(blueDatum.rotationX),
                               TERRAVIX_FIELD(blueDatum.rotationY),
                               TERRAVIX_FIELD(blueDatum.rotationZ),
                               TERRAVIX_FIELD(blueDatum.shiftX),
                               TERRAVIX_FIELD(blueDatum.shiftY),
                               TERRAVIX_FIELD(blueDatum.shiftZ)};

// Follows the same key order as the blue table, since addDatum pairs both with kDatumKeys.
const Field kGreenFields[10] = {TERRAVIX_FIELD(greenDatum.name),
                                TERRAVIX_FIELD(greenDatum.semiMajorAxis),
                                TERRAVIX_FIELD(greenDatum.inverseFlattening),
                                TERRAVIX_FIELD(greenDatum.scaleDifference),
                                TERRAVIX_FIELD(greenDatum.rotationX),
                                TERRAVIX_FIELD(greenDatum.rotationY),
                                TERRAVIX_FIELD(greenDatum.rotationZ),
                                TERRAVIX_FIELD(greenDatum.shiftX),
                                TERRAVIX_FIELD(greenDatum.shiftY),
                                TERRAVIX_FIELD(greenDatum.shiftZ)};

// Taking the array by reference to exactly ten entries makes a table of another length a compile
// error.
void addDatum(std::vector<TextKey> &keys, const char *section, const Field (&fields)[10]) {
  for (std::size_t i = 0; i < 10; ++i)
    keys.push_back({section, kDatumKeys[i], fields[i]});
}

// The order of the entries is the order in which the close step writes them. The six affine texts
// share one array, with A0 to A2 in places 0 to 2 and B0 to B2 in places 3 to 5.
std::vector<TextKey> buildKeys() {
  std::vector<TextKey> k = {
      {"Affine", "FileName", TERRAVIX_FIELD(affineFileName)},
      {"Affine", "A0", TERRAVIX_FIELD(affine[0])},
      {"Affine", "A1", TERRAVIX_FIELD(affine[1])},
      {"Affine", "A2", TERRAVIX_FIELD(affine[2])},
      {"Affine", "B0", TERRAVIX_FIELD(affine[3])},
      {"Affine", "B1", TERRAVIX_FIELD(affine[4])},
      {"Affine", "B2", TERRAVIX_FIELD(affine[5])},
      {"Similarity", "FileName", TERRAVIX_FIELD(similarityFileName)},
      {"Similarity", "Xso", TERRAVIX_FIELD(similarityXso)},
      {"Similarity", "Yso", TERRAVIX_FIELD(similarityYso)},
      // Existing files hold the rotation under "Scale" and the scale factor
      // under "Rotation"; both directions keep that.
      {"Similarity", "Scale", TERRAVIX_FIELD(similarityRotation)},
      {"Similarity", "Rotation", TERRAVIX_FIELD(similarityScale)},
  };
  // The datum keys come between the similarity and datum name keys, which is why the list is put
  // together in three steps. With 12 entries before, 20 here and 33 after, the table holds 65.
  addDatum(k, "BlueDatum", kBlueFields);
  addDatum(k, "GreenDatum", kGreenFields);
  const std::vector<TextKey> rest = {
      {"DatumNames", "ECEF_Left", TERRAVIX_FIELD(datumNames[0])},
      {"DatumNames", "ECEF_Right", TERRAVIX_FIELD(datumNames[1])},
      {"DatumNames", "DatumTr_Left", TERRAVIX_FIELD(datumNames[2])},
      {"DatumNames", "DatumTr_Right", TERRAVIX_FIELD(datumNames[3])},
      {"DatumNames", "UTMPr_Left", TERRAVIX_FIELD(datumNames[4])},
      {"DatumNames", "UTMPr_Right", TERRAVIX_FIELD(datumNames[5])},
      {"DatumNames", "XYZTr_Left", TERRAVIX_FIELD(datumNames[6])},
      {"DatumNames", "XYZTr_Right", TERRAVIX_FIELD(datumNames[7])},
      {"TransformedValues", "ECEFLat0", TERRAVIX_FIELD(ecefGeographic[0])},
      {"TransformedValues", "ECEFLon0", TERRAVIX_FIELD(ecefGeographic[1])},
      {"TransformedValues", "ECEFHei0", TERRAVIX_FIELD(ecefGeographic[2])},
      {"TransformedValues", "ECEFX0", TERRAVIX_FIELD(ecefCartesian[0])},
      {"TransformedValues", "ECEFY0", TERRAVIX_FIELD(ecefCartesian[1])},
      {"TransformedValues", "ECEFZ0", TERRAVIX_FIELD(ecefCartesian[2])},
      {"TransformedValues", "DatumTLat1", TERRAVIX_FIELD(datumLeft[0])},
      {"TransformedValues", "DatumTLon1", TERRAVIX_FIELD(datumLeft[1])},
      {"TransformedValues", "DatumTHei1", TERRAVIX_FIELD(datumLeft[2])},
      {"TransformedValues", "DatumTLat2", TERRAVIX_FIELD(datumRight[0])},
      {"TransformedValues", "DatumTLon2", TERRAVIX_FIELD(datumRight[1])},
      {"TransformedValues", "DatumTHei2", TERRAVIX_FIELD(datumRight[2])},
      {"TransformedValues", "UTMTLat0", TERRAVIX_FIELD(tmGeographic[0])},
      {"TransformedValues", "UTMTLon0", TERRAVIX_FIELD(tmGeographic[1])},
      {"TransformedValues", "UTMTHei0", TERRAVIX_FIELD(tmGeographic[2])},
      {"TransformedValues", "UTMTEasting", TERRAVIX_FIELD(tmGrid[0])},
      {"TransformedValues", "UTMTNorthing", TERRAVIX_FIELD(tmGrid[1])},
      {"TransformedValues", "XYZTX1", TERRAVIX_FIELD(cartesianLeft[0])},
      {"TransformedValues", "XYZTY1", TERRAVIX_FIELD(cartesianLeft[1])},
      {"TransformedValues", "XYZTZ1", TERRAVIX_FIELD(cartesianLeft[2])},
      {"TransformedValues", "XYZTX2", TERRAVIX_FIELD(cartesianRight[0])},
      {"TransformedValues", "XYZTY2", TERRAVIX_FIELD(cartesianRight[1])},
      {"TransformedValues", "XYZTZ2", TERRAVIX_FIELD(cartesianRight[2])},
      {"Echovant", "SensorStringFormat", TERRAVIX_FIELD(sensorStringFormat)},
      {"Echovant", "ZeroDepthClean", TERRAVIX_FIELD(zeroDepthClean)},
  };
  k.insert(k.end(), rest.begin(), rest.end());
  return k;
}

// These keys are kept out of the table, so the close step does not write them; WriteTMParameters
// does.
constexpr const char *kTMSection = "UTM";
// "ReferenceLatidute" is the spelling existing files hold.
constexpr const char *kTMKeys[] = {"CentralMeridian", "ReferenceLatidute", "ScaleFactor",
                                   "FalseEasting", "FalseNorthing"};

// The order must match kTMKeys, because reader and writer pair the two by index. The pointers lead
// into tm and hold while it lives.
std::array<std::string *, 5> tmFields(TMParameters &tm) {
  return {&tm.centralMeridian, &tm.referenceLatitude, &tm.scaleFactor, &tm.falseEasting,
          &tm.falseNorthing};
}

} // namespace

#undef TERRAVIX_FIELD

const std::vector<TextKey> &closeStepTextKeys() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // and later calls cost nothing.
  static const std::vector<TextKey> keys = buildKeys();
  return keys;
}

// Every key is read in one walk over the file: a settings file of tens of
// megabytes costs one reading, not one per key.
GeoSettings readGeoSettings(const ProfileFile &file) {
  // The keys asked of the reading further down must be listed here first. That makes 72: the
  // table's 65, five for the projection, the page index and the tray choice. A new setting needs
  // an entry in the list as well as a line that stores it.
  const std::vector<TextKey> &textKeys = closeStepTextKeys();
  std::vector<platform::profile::ProfileKey> keys;
  for (const TextKey &k : textKeys)
    keys.push_back({k.section, k.key});
  for (const char *key : kTMKeys)
    keys.push_back({kTMSection, key});
  keys.push_back({"PageControl", "ActivePageIndex"});
  keys.push_back({"CloseToTray", "CloseToTray"});
  const platform::profile::ProfileReading reading(file, keys);

  // The accessors return references into s, so the assignments in the loop land directly in the
  // result.
  GeoSettings s;
  for (const TextKey &k : textKeys)
    k.value(s) = reading.readString(k.section, k.key);
  auto fields = tmFields(s.tm);
  for (std::size_t i = 0; i < fields.size(); ++i)
    *fields[i] = reading.readString(kTMSection, kTMKeys[i]);
  // The index is taken as the file gives it; no range of pages is applied here, so a caller that
  // selects a page has to allow for that.
  s.activePageIndex = static_cast<int>(reading.readInteger("PageControl", "ActivePageIndex", 0));
  // A number other than 0 counts as checked, which fits the "1" and "0" that writeCloseToTray
  // stores.
  s.closeToTray = reading.readInteger("CloseToTray", "CloseToTray", 0) != 0;
  return s;
}

// Every key in one replacement of the file: a settings file of tens of
// megabytes is read, written and synced once, not once per key.
bool writeGeoSettings(ProfileFile &file, const GeoSettings &settings) {
  // The accessors take a GeoSettings that is not const, so they work on a copy and the caller's
  // settings stay untouched. The copy lives until the write is done, as the texts are taken from
  // its members.
  GeoSettings copy = settings;
  std::vector<platform::profile::ProfileWrite> writes;
  // Written in the order of the close step; the page index comes after the
  // "Echovant" texts, which are the table's last entries.
  for (const TextKey &k : closeStepTextKeys())
    writes.push_back({k.section, k.key, k.value(copy)});
  // Held in a variable of its own so that the text still exists when writeStrings runs.
  const std::string page = std::to_string(settings.activePageIndex);
  writes.push_back({"PageControl", "ActivePageIndex", page});
  // 66 keys go out here: the table's 65 and the page index. The result is handed on, so it is for
  // the caller to act on a false.
  return file.writeStrings(writes);
}

bool WriteTMParameters(ProfileFile &file, const TMParameters &tm) {
  // tmFields needs an object that is not const, hence the copy; its pointers lead into the copy,
  // which lasts until the function returns.
  TMParameters copy = tm;
  auto fields = tmFields(copy);
  std::vector<platform::profile::ProfileWrite> writes;
  for (std::size_t i = 0; i < fields.size(); ++i)
    writes.push_back({kTMSection, kTMKeys[i], *fields[i]});
  return file.writeStrings(writes);
}

bool writeCloseToTray(ProfileFile &file, bool checked) {
  // Writes this one key by itself, so the choice can be stored without the rest of the settings at
  // hand.
  return file.writeString("CloseToTray", "CloseToTray", checked ? "1" : "0");
}

} // namespace terravix
