#include "platform/gdi/qt/font_engine.h"
#include "platform/gdi/qt/font_measure.h"
#include "platform/gdi/qt/measure_memo.h"
#include "platform/text/utf8.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::gdi {

namespace {

constexpr std::int32_t kMaxPixelHeight = 16384;
// The height a logical font of height 0 gets: 12 points at 96 pixels per inch.
constexpr std::int32_t kDefaultEmPixels = 16;

// The font of a logical font's face, weight and slant, at no size yet.
// Hinted vertically only, whatever the machine's font configuration says:
// glyphs keep their design advances at every size, so a text measures the
// same on every machine and scales with the zoom.
QFont FaceQFont(const LogFont &lf) {
  QFont font(QString::fromLatin1(lf.FaceName().data(), qsizetype(lf.FaceName().size())));
  font.setWeight(QFont::Weight(std::clamp(lf.weight == 0 ? FW_NORMAL : lf.weight, 1, 1000)));
  font.setItalic(lf.italic != 0);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setKerning(false);
  return font;
}

std::int32_t ReadBigEndian16(const QByteArray &table, int offset, bool isSigned) {
  const auto hi = std::uint8_t(table[offset]);
  const auto lo = std::uint8_t(table[offset + 1]);
  const auto value = std::uint16_t((hi << 8) | lo);
  return isSigned ? std::int32_t(std::int16_t(value)) : std::int32_t(value);
}

// TrueType outlines: maxp version 1.0 (0.5 is CFF). Asking for the glyf
// table itself would copy every glyph of the face.
bool HasTrueTypeOutlines(const QRawFont &raw) {
  const QByteArray maxp = raw.fontTable("maxp");
  return maxp.size() >= 4 && ReadBigEndian16(maxp, 0, false) == 1 &&
         ReadBigEndian16(maxp, 2, false) == 0;
}

// Design-unit metrics of the face a QFont resolves to: the OS/2 average
// width and the Windows ascent and descent when the face has them, else what
// Qt computes at one pixel per design unit.
struct DesignMetrics {
  std::int32_t unitsPerEm = 0;
  std::int32_t avgWidth = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  bool trueType = false;
};

std::optional<DesignMetrics> ReadDesignMetrics(const QFont &font) {
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return std::nullopt;
  DesignMetrics m;
  m.unitsPerEm = std::int32_t(std::lround(raw.unitsPerEm()));
  if (m.unitsPerEm <= 0) return std::nullopt;
  m.trueType = HasTrueTypeOutlines(raw);
  const QByteArray os2 = raw.fontTable("OS/2");
  if (os2.size() >= 78) {
    m.avgWidth = ReadBigEndian16(os2, 2, true);
    m.ascent = ReadBigEndian16(os2, 74, false);
    m.descent = ReadBigEndian16(os2, 76, false);
  }
  if (m.ascent + m.descent <= 0 || m.avgWidth <= 0) {
    raw.setPixelSize(m.unitsPerEm);
    m.ascent = std::int32_t(std::lround(raw.ascent()));
    m.descent = std::int32_t(std::lround(raw.descent()));
    m.avgWidth = std::int32_t(std::lround(raw.averageCharWidth()));
  }
  return m;
}

std::int32_t Scale(std::int32_t designValue, std::int32_t pixels, std::int32_t unitsPerEm) {
  return std::int32_t(std::lround(double(designValue) * pixels / unitsPerEm));
}

// What a logical font's face, weight and slant give at every size, read
// once: Font::Create would otherwise resolve the face through the font
// database for each font it makes.
struct FaceInfo {
  QFont face; // FaceQFont
  std::optional<DesignMetrics> design;
  // Which face holds each character asked for so far (CharHolder).
  mutable std::mutex holdersMutex;
  mutable std::unordered_map<char32_t, std::uint8_t> holders;
};

// Whether the font database holds a family of this name, compared as it
// compares them (case-folded): such a name is found there at once. Any other
// name is first looked up through the system's font substitutions ("Arial"
// to Liberation Sans), a sort of every installed face: some 150 µs a name.
struct HeldFamilies {
  QSet<QString> folded;
  // Those whose folding is ASCII, as bytes: an ASCII name folds to its
  // lower case, so it is looked up without a QString (a file may name a
  // face of its own for each of 100,000 texts).
  std::unordered_set<std::string> ascii;
};

const HeldFamilies &Held() {
  static const HeldFamilies held = [] {
    HeldFamilies names;
    for (const QString &f : QFontDatabase::families()) {
      const QString folded = f.toCaseFolded();
      names.folded.insert(folded);
      if (std::all_of(folded.begin(), folded.end(), [](QChar c) { return c.unicode() < 0x80; }))
        names.ascii.insert(folded.toStdString());
    }
    return names;
  }();
  return held;
}

bool HeldByDatabase(const QString &family) {
  return Held().folded.contains(family.toCaseFolded());
}

// The same for a name of Latin-1 bytes.
bool HeldByDatabase(std::string_view latin1) {
  std::string lower(latin1);
  for (char &c : lower) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return HeldByDatabase(QString::fromLatin1(latin1.data(), qsizetype(latin1.size())));
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return Held().ascii.contains(lower);
}

// The names not installed that were looked up (false), and those that took
// the default face once a reader's budget was spent (true). A name looked
// up once is looked up again in any style; a name that took the default
// face keeps it while the process lives, so that a text is drawn in the
// face it was measured in. As many as the files read named: a file may
// name a face of its own for each of 100,000 texts.
struct NamesLookedUp {
  std::mutex mutex;
  std::unordered_map<std::string, bool> defaulted;
};

NamesLookedUp &LookedUp() {
  static NamesLookedUp *const names = new NamesLookedUp;
  return *names;
}

// The budget of the innermost FaceLookUpBudget of this thread, if any.
thread_local FaceLookUpBudget *innermostBudget = nullptr;

} // namespace

// Whether `name`, which the database does not hold, resolves to the default
// face without a look-up: it did once, or it is new and this thread's
// budget is spent (the name then does for good). A new name looked up is
// counted.
struct FaceLookUps {
  static bool TakeDefault(std::string_view name) {
    NamesLookedUp &names = LookedUp();
    const std::lock_guard lock(names.mutex);
    const auto [entry, isNew] = names.defaulted.try_emplace(std::string(name), false);
    if (!isNew) return entry->second;
    if (FaceLookUpBudget *const budget = innermostBudget) {
      if (budget->left_ == 0) {
        entry->second = true;
        return true;
      }
      --budget->left_;
    }
    return false;
  }
};

FaceLookUpBudget::FaceLookUpBudget(std::size_t names) : outer_(innermostBudget), left_(names) {
  innermostBudget = this;
}

FaceLookUpBudget::~FaceLookUpBudget() {
  innermostBudget = outer_;
}

namespace {

// The family of the default face for a weight and slant: what the database
// resolves a name that no substitution knows to. Empty when it resolves
// none, or to a family a logical font cannot name.
std::string DefaultFamily(const LogFont &lf) {
  static std::mutex mutex;
  static std::map<std::pair<std::int32_t, bool>, std::string> families;
  // The weights the engine tells apart (FaceQFont).
  const std::pair key{std::clamp(lf.weight == 0 ? FW_NORMAL : lf.weight, 1, 1000), lf.italic != 0};
  {
    const std::lock_guard lock(mutex);
    if (const auto it = families.find(key); it != families.end()) return it->second;
  }
  LogFont unknown = lf;
  unknown.SetFaceName("\x01"); // no substitution names it
  const QString family = QRawFont::fromFont(FaceQFont(unknown)).familyName();
  const QByteArray latin1 = family.toLatin1();
  std::string name(latin1.constData(), std::size_t(latin1.size()));
  LogFont named;
  named.SetFaceName(name);
  if (family.isEmpty() || QString::fromLatin1(latin1) != family || named.FaceName() != name ||
      !HeldByDatabase(family))
    name.clear();
  const std::lock_guard lock(mutex);
  return families.emplace(key, std::move(name)).first->second;
}

std::shared_ptr<const FaceInfo> FaceOf(const LogFont &lf) {
  const std::string_view name = lf.FaceName();
  std::string key(name);
  key += '\0';
  key += std::to_string(lf.weight);
  key += lf.italic != 0 ? 'i' : 'u';
  // Bounded: a file may name thousands of faces. The names that took the
  // default face are kept apart from the faces read, so that a file naming
  // a face of its own for each text does not turn over the faces its other
  // texts are in (reading a face again costs a reading of its tables).
  constexpr std::size_t kFacesHeld = 4096;
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const FaceInfo>> faces, defaulted;
  // The face last asked for: a text's face is asked for its metrics, its
  // design metrics and its font in turn.
  static std::string lastKey;
  static std::shared_ptr<const FaceInfo> last;
  const auto remember = [&](const std::shared_ptr<const FaceInfo> &info) {
    lastKey = key;
    last = info;
    return info;
  };
  {
    const std::lock_guard lock(mutex);
    if (last && lastKey == key) return last;
    if (const auto it = faces.find(key); it != faces.end()) return remember(it->second);
    if (const auto it = defaulted.find(key); it != defaulted.end()) return remember(it->second);
  }
  if (!HeldByDatabase(name) && FaceLookUps::TakeDefault(name)) {
    // The default face's own entry, kept under this name too: the name
    // keeps the default face.
    if (const std::string fallback = DefaultFamily(lf); !fallback.empty()) {
      LogFont instead = lf;
      instead.SetFaceName(fallback);
      std::shared_ptr<const FaceInfo> info = FaceOf(instead);
      const std::lock_guard lock(mutex);
      if (defaulted.size() >= kFacesHeld) defaulted.clear();
      return remember(defaulted.emplace(key, std::move(info)).first->second);
    }
  }
  auto info = std::make_shared<FaceInfo>();
  info->face = FaceQFont(lf);
  info->design = ReadDesignMetrics(info->face);
  const std::lock_guard lock(mutex);
  if (faces.size() >= kFacesHeld) {
    // The names that took the default face go with it, so that it is read
    // again once, not once for each.
    faces.clear();
    defaulted.clear();
  }
  return remember(faces.emplace(key, std::move(info)).first->second);
}

} // namespace

// A face at one size: what a logical font is realised as, apart from its
// escapement and orientation.
struct SizedFont {
  std::shared_ptr<const void> face; // the face its key names, kept alive
  QFont qfont;
  QFont ownFaceOnly; // qfont without stand-in faces
  std::int32_t pixelSize = 0;
  TextMetrics metrics;
  mutable MeasureMemo memo; // what Advance and Abc answered already
};

namespace {

// Whether the font's own face maps every character of `text`. The shaper
// lays a character the face lacks in a face that stands in for it, and
// gives a character that no face claims (a control character) the glyph of
// the first stand-in it has loaded that maps it: what such a text measures
// depends on the stand-ins loaded so far, in this thread, by any text.
// The face is taken in the calling thread: a raw font belongs to the font
// cache of the thread that made it, and the bands of a picture measure in
// threads of their own.
bool FaceHoldsAll(const QFont &font, const QString &text) {
  const QRawFont face = QRawFont::fromFont(font);
  if (!face.isValid()) return false;
  for (const char32_t ch : text.toUcs4())
    if (!face.supportsCharacter(ch)) return false;
  return true;
}

// Who holds a character of a face: the face itself, a face that stands in
// for it, or no face at all.
enum Holder : std::uint8_t { kOwnFace, kStandIn, kNoFace };

// Whether any face of the machine maps the character: a stand-in can only
// be one of them. Their raw fonts are read once a thread (a raw font
// belongs to the font cache of the thread that made it).
bool AnyFaceMaps(char32_t ch) {
  thread_local const std::vector<QRawFont> faces = [] {
    std::vector<QRawFont> raw;
    for (const QString &family : QFontDatabase::families()) {
      QFont font(family);
      font.setPixelSize(16);
      if (QRawFont face = QRawFont::fromFont(font); face.isValid()) raw.push_back(std::move(face));
    }
    return raw;
  }();
  return std::any_of(faces.begin(), faces.end(),
                     [ch](const QRawFont &face) { return face.supportsCharacter(ch); });
}

// Found once per face and character: the shaper looks a character no face
// holds up through every face it may stand in with each time it lays it
// (some microseconds a character), and finds nothing.
Holder CharHolder(const FaceInfo &face, const QFont &font, char32_t ch) {
  const std::lock_guard lock(face.holdersMutex);
  if (const auto it = face.holders.find(ch); it != face.holders.end()) return Holder(it->second);
  Holder holder = kNoFace;
  if (const QRawFont raw = QRawFont::fromFont(font); raw.isValid() && raw.supportsCharacter(ch))
    holder = kOwnFace;
  else if (AnyFaceMaps(ch))
    holder = kStandIn;
  // Every character of the planes a text may use, private use included,
  // for a few megabytes at most.
  constexpr std::size_t kMaxHolders = 1 << 17;
  if (face.holders.size() >= kMaxHolders) face.holders.clear();
  face.holders.emplace(ch, holder);
  return holder;
}

const FaceInfo &FaceOfSized(const SizedFont &sized) {
  return *static_cast<const FaceInfo *>(sized.face.get());
}

} // namespace

void FontData::ForEachLayingRun(
    std::string_view utf8, const std::function<void(std::string_view, const QFont &)> &lay) const {
  const FaceInfo &face = FaceOfSized(*sized);
  // Whether the character that starts at `i` is one no face holds; moves
  // `i` past it.
  const auto noFace = [&](std::size_t &i) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ++i; // every face of text holds ASCII, or a stand-in does
      return false;
    }
    return CharHolder(face, qfont, platform::text::nextCodePoint(utf8, i)) == kNoFace;
  };
  std::size_t begin = 0;
  bool runOfNoFace = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const bool lacking = noFace(i);
    if (lacking == runOfNoFace) continue;
    if (at > begin) lay(utf8.substr(begin, at - begin), runOfNoFace ? sized->ownFaceOnly : qfont);
    begin = at;
    runOfNoFace = lacking;
  }
  if (begin < utf8.size() || utf8.empty())
    lay(utf8.substr(begin), runOfNoFace ? sized->ownFaceOnly : qfont);
}

std::int32_t FontData::Advance(std::string_view utf8) const {
  return sized->memo.Advance(utf8, [this](std::string_view line, bool &keep) {
    std::int32_t advance = 0;
    ForEachLayingRun(line, [&](std::string_view run, const QFont &font) {
      const QString text = QString::fromUtf8(run.data(), qsizetype(run.size()));
      const QFontMetrics fm(font);
      const std::int32_t measured = fm.horizontalAdvance(text);
      // Laid in the own face alone, or by the own face whole: the face's
      // answer.
      if (&font == &sized->ownFaceOnly || FaceHoldsAll(qfont, text)) {
        advance += measured;
        return;
      }
      // Measured again once the stand-ins its characters need are loaded,
      // as the painter will lay it, and not kept.
      keep = false;
      advance += fm.horizontalAdvance(text);
    });
    return advance;
  });
}

std::optional<AbcWidths> FontData::Abc(char32_t ch) const {
  if (ch > 0xFFFF) return std::nullopt;
  return sized->memo.Abc(ch, [this](char32_t c, bool &keep) -> std::optional<AbcWidths> {
    const QChar qch{char16_t(c)};
    if (CharHolder(FaceOfSized(*sized), qfont, c) == kNoFace) return std::nullopt;
    keep = FaceHoldsAll(qfont, QString(qch));
    const QFontMetrics fm(qfont);
    if (!fm.inFontUcs4(uint(c))) return std::nullopt;
    AbcWidths abc;
    abc.a = fm.leftBearing(qch);
    abc.c = fm.rightBearing(qch);
    const std::int32_t advance = fm.horizontalAdvance(qch);
    abc.b = std::uint32_t(std::max(0, advance - abc.a - abc.c));
    return abc;
  });
}

namespace {

std::shared_ptr<const SizedFont> Realise(const LogFont &logFont,
                                         std::shared_ptr<const FaceInfo> face) {
  auto data = std::make_shared<SizedFont>();
  data->qfont = face->face;
  data->qfont.setUnderline(logFont.underline != 0);
  data->qfont.setStrikeOut(logFont.strikeOut != 0);
  const std::optional<DesignMetrics> design = face->design;
  data->face = std::move(face);

  // A negative height is the em height, a positive one the cell height.
  std::int32_t em = kDefaultEmPixels;
  if (logFont.height < 0) {
    em = -logFont.height;
  } else if (logFont.height > 0) {
    em = logFont.height;
    if (design && design->ascent + design->descent > 0)
      em = std::max(1, Scale(logFont.height, design->unitsPerEm, design->ascent + design->descent));
  }
  data->pixelSize = std::max(1, em);
  data->qfont.setPixelSize(data->pixelSize);

  TextMetrics &tm = data->metrics;
  if (design && design->ascent + design->descent > 0) {
    tm.ascent = Scale(design->ascent, data->pixelSize, design->unitsPerEm);
    tm.descent = Scale(design->descent, data->pixelSize, design->unitsPerEm);
    tm.aveCharWidth = Scale(design->avgWidth, data->pixelSize, design->unitsPerEm);
  } else {
    const QFontMetrics fm(data->qfont);
    tm.ascent = fm.ascent();
    tm.descent = fm.descent();
    tm.aveCharWidth = fm.averageCharWidth();
  }
  if (logFont.height > 0 && tm.ascent + tm.descent != logFont.height)
    tm.descent = std::max(0, logFont.height - tm.ascent);

  // A width asks for that average character width: stretch the face.
  if (logFont.width > 0 && tm.aveCharWidth > 0) {
    const int stretch =
        std::clamp(int(std::lround(100.0 * logFont.width / tm.aveCharWidth)), 1, 4000);
    if (stretch != 100) {
      data->qfont.setStretch(stretch);
      tm.aveCharWidth = logFont.width;
    }
  }
  tm.height = tm.ascent + tm.descent;
  tm.internalLeading = std::max(0, tm.height - data->pixelSize);
  const QFontMetrics fm(data->qfont);
  tm.externalLeading = std::max(0, fm.leading());
  tm.maxCharWidth = fm.maxWidth();
  tm.weight = logFont.weight;
  data->ownFaceOnly = data->qfont;
  data->ownFaceOnly.setStyleStrategy(
      QFont::StyleStrategy(data->qfont.styleStrategy() | QFont::NoFontMerging));
  return data;
}

// What makes one sized font: the face (its name, weight and slant resolved)
// and the fields of a logical font that Realise reads beside it.
struct SizedKey {
  const FaceInfo *face;
  std::int32_t height;
  std::int32_t width;
  bool underline;
  bool strikeOut;
  friend bool operator==(const SizedKey &, const SizedKey &) = default;
};

struct SizedKeyHash {
  std::size_t operator()(const SizedKey &k) const {
    std::size_t h = std::hash<const FaceInfo *>()(k.face);
    for (const std::size_t v :
         {std::size_t(std::uint32_t(k.height)), std::size_t(std::uint32_t(k.width)),
          std::size_t(k.underline) << 1 | std::size_t(k.strikeOut)})
      h = h * 1000003u ^ v;
    return h;
  }
};

// The sized fonts alive, by key. A font is kept only by the logical fonts
// realised to it, so that the fonts a drawing no longer holds go (and with
// them the font engines they hold in Qt's font cache); an entry whose font
// went is dropped once such entries outnumber the living. A key's face is
// alive while its font is, so a face made again at the same address is
// never taken for it.
std::shared_ptr<const SizedFont> SizedFontOf(const LogFont &logFont) {
  if (logFont.FaceName().empty() || logFont.height < -kMaxPixelHeight ||
      logFont.height > kMaxPixelHeight)
    return nullptr;
  std::shared_ptr<const FaceInfo> face = FaceOf(logFont);
  const SizedKey key{face.get(), logFont.height, logFont.width, logFont.underline != 0,
                     logFont.strikeOut != 0};
  static std::mutex mutex;
  static std::unordered_map<SizedKey, std::weak_ptr<const SizedFont>, SizedKeyHash> alive;
  static std::size_t dropAt = 64;
  {
    const std::lock_guard lock(mutex);
    if (const auto it = alive.find(key); it != alive.end())
      if (std::shared_ptr<const SizedFont> sized = it->second.lock()) return sized;
  }
  std::shared_ptr<const SizedFont> made = Realise(logFont, std::move(face));
  const std::lock_guard lock(mutex);
  std::weak_ptr<const SizedFont> &entry = alive[key];
  // Another thread may have realised the same font meanwhile: one is kept.
  if (std::shared_ptr<const SizedFont> other = entry.lock()) return other;
  entry = made;
  if (alive.size() >= dropAt) {
    std::erase_if(alive, [](const auto &e) { return e.second.expired(); });
    dropAt = std::max<std::size_t>(64, 2 * alive.size());
  }
  return made;
}

} // namespace

Font Font::Create(const LogFont &logFont) {
  std::shared_ptr<const SizedFont> sized = SizedFontOf(logFont);
  if (!sized) return Font();
  auto data = std::make_shared<FontData>();
  data->logFont = logFont;
  data->qfont = sized->qfont;
  data->pixelSize = sized->pixelSize;
  data->metrics = sized->metrics;
  data->sized = std::move(sized);
  Font font;
  font.data_ = std::move(data);
  return font;
}

std::optional<TextMetrics> QueryTextMetrics(const LogFont &logFont) {
  const std::shared_ptr<const SizedFont> sized = SizedFontOf(logFont);
  if (!sized) return std::nullopt;
  return sized->metrics;
}

const LogFont &Font::GetLogFont() const {
  static const LogFont none{};
  return data_ ? data_->logFont : none;
}

std::optional<FaceMetrics> QueryFaceMetrics(const LogFont &logFont) {
  if (logFont.FaceName().empty()) return std::nullopt;
  const std::optional<DesignMetrics> &design = FaceOf(logFont)->design;
  if (!design) return std::nullopt;
  return FaceMetrics{design->avgWidth, design->ascent + design->descent, design->trueType};
}

const FontData &StockFontData() {
  static const Font stock = [] {
    LogFont lf;
    lf.height = -kDefaultEmPixels;
    lf.SetFaceName("Arial");
    return Font::Create(lf);
  }();
  return *stock.Data();
}

namespace {

const FontData &DrawnData(const Font &font) {
  return font ? *font.Data() : StockFontData();
}

} // namespace

const LogFont &DrawnLogFont(const Font &font) {
  return DrawnData(font).logFont;
}

const TextMetrics &DrawnTextMetrics(const Font &font) {
  return DrawnData(font).metrics;
}

std::int32_t TextAdvance(const Font &font, std::string_view utf8) {
  return DrawnData(font).Advance(utf8);
}

std::optional<AbcWidths> CharAbcWidths(const Font &font, char32_t ch) {
  return DrawnData(font).Abc(ch);
}

} // namespace platform::gdi
