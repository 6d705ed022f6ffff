// Cutting received text into sentences and validating them.
#include "gnss/gps_receiver.h"
#include "gnss/nmea_sentence_decoding.h"
#include "gnss/nmea_text.h"

#include <algorithm>

namespace gnss {

namespace {

struct TypeFilter {
  std::string_view type;
  TNMEACommand member;
};

constexpr TypeFilter typeFilters[] = {
    {"GLL", GPGLL}, {"GGA", GPGGA}, {"VTG", GPVTG}, {"RMC", GPRMC}, {"GSA", GPGSA}, {"GSV", GPGSV},
    {"ZDA", GPZDA}, {"MSS", GPMSS}, {"AAM", GPAAM}, {"RMB", GPRMB}, {"BWC", GPBWC}, {"WPL", GPWPL},
    {"RTE", GPRTE}, {"XTE", GPXTE}, {"HDT", GPHDT}, {"HDM", GPHDM}, {"HDG", GPHDG}, {"GNS", GPGNS},
};

bool talkerPasses(std::string_view talker, TSatelliteTypes types) {
  auto has = [&](TSatelliteType t) { return types.Contains(t); };
  bool passes = false;
  if (talker == "GP")
    passes = has(GpsSatellite);
  else if (talker == "GL")
    passes = has(GlonassSatellite);
  else if (talker == "GA")
    passes = has(GalileoSatellite);
  else if (talker == "BD" || talker == "GB")
    passes = has(BeidouSatellite);
  else if (talker == "GN")
    passes = has(GpsSatellite) &&
             (has(GlonassSatellite) || has(GalileoSatellite) || has(BeidouSatellite));
  else if (talker == "QZ" || talker == "GQ")
    passes = has(QzssSatellite);
  else if (talker == "IR" || talker == "GI")
    passes = has(IrnssSatellite);
  return passes || has(UnknownSatellite);
}

// The first occurrence of a needle at or after a moving start, remembered
// so that a long buffer is searched once, not once per sentence.
class ForwardSearch {
public:
  ForwardSearch(std::string_view text, std::string_view needle)
      : text_(text), needle_(needle), found_(text.find(needle)) {}
  std::size_t From(std::size_t start) {
    if (found_ != std::string_view::npos && found_ < start) found_ = text_.find(needle_, start);
    return found_;
  }

private:
  std::string_view text_, needle_;
  std::size_t found_;
};

} // namespace

bool TVoskCustomGPSReceiver::IsCheckSumOk(std::string_view sentence) const {
  return NmeaCheckSumMatches(sentence, FNMEAPrefix.size());
}

std::int32_t TVoskCustomGPSReceiver::GetNMEACheckSum(std::string_view sentence) const {
  return NmeaCheckSum(sentence, FNMEAPrefix.size());
}

std::string TVoskCustomGPSReceiver::GetNMEACheckSumStr(std::string_view sentence) const {
  return HexByte(GetNMEACheckSum(sentence));
}

std::string TVoskCustomGPSReceiver::AddCheckSumToNMEA(std::string_view sentence) const {
  return std::string(sentence) + "*" + GetNMEACheckSumStr(sentence);
}

std::string TVoskCustomGPSReceiver::AddTerminatorToNMEA(std::string_view sentence) const {
  return std::string(sentence) + FNMEATerminator;
}

bool TVoskCustomGPSReceiver::IsValidCommand(std::string_view sentence) const {
  if (!FSatelliteTypes.Contains(AllSatellites) &&
      !talkerPasses(SafeCopy(sentence, 2, 2, ""), FSatelliteTypes))
    return false;
  // A sentence that brings its own checksum is held to it: with the check
  // off, a lost line end would otherwise pass two glued sentences as one.
  const bool checkable = FForceCheckSum || CarriesNmeaCheckSum(sentence);
  if (checkable && !IsCheckSumOk(sentence)) return false;
  if (!sentence.starts_with(FNMEAPrefix)) return false;
  const std::string_view type = SafeCopy(sentence, std::int64_t(FNMEAPrefix.size()) + 3, 3, "");
  // A second sentence start that no checksum vouches for is such a glue,
  // refused where it would be decoded into the position and the other
  // records. A line of another type goes on whole to whoever reads it: a
  // sounder's two-frequency line carries two sentence starts by design.
  if (!checkable && !FNMEAPrefix.empty() && detail::FindSentenceDecoder(type) != nullptr &&
      sentence.find(FNMEAPrefix, FNMEAPrefix.size()) != std::string_view::npos)
    return false;
  if (FCommands.Contains(AllNMEA)) return true;
  for (const TypeFilter &filter : typeFilters)
    if (filter.type == type) return FCommands.Contains(filter.member);
  return false;
}

TVoskCustomGPSReceiver::LineEnd TVoskCustomGPSReceiver::EarlierLineEnd(std::size_t t1,
                                                                       std::size_t t2) const {
  // The earliest line end of either kind, so that any mix of line ends is
  // cut alike; where both start at one place the longer is taken whole.
  if (t2 < t1 || (t2 == t1 && t2 != std::string_view::npos &&
                  FNMEATerminator2.size() > FNMEATerminator.size()))
    return {t2, FNMEATerminator2.size()};
  return {t1, FNMEATerminator.size()};
}

void TVoskCustomGPSReceiver::KeepDelayedData(std::string &buffer, std::size_t from) {
  // Past the bound the line can no longer end within it: it is skipped, and
  // only enough of its end is kept to find a line end cut by a block's end.
  const std::size_t endReach = std::max(FNMEATerminator.size(), FNMEATerminator2.size()) - 1;
  if (buffer.size() - from > MaxLineLength + endReach) {
    FSkippingOverlongLine = true;
    from = buffer.size() - endReach;
  }
  // A line that grows block by block is carried on without being copied
  // again for every block.
  if (from == 0)
    FDelayedData = std::move(buffer);
  else
    FDelayedData.assign(buffer, from);
}

void TVoskCustomGPSReceiver::CutSentences(std::string &buffer,
                                          std::vector<std::string_view> &sentences) {
  // The sentences must not depend on where the port cut the stream into
  // blocks: each step looks only at what follows the previous sentence, and
  // whatever is unfinished waits for the next block (whole, or only its end
  // when it is an over-long line being skipped).
  const std::string_view text(buffer);
  const std::size_t npos = std::string_view::npos;
  const bool noPrefix = FNMEAPrefix.empty();
  std::size_t pos = 0;
  if (FSkippingOverlongLine) {
    const std::size_t endReach = std::max(FNMEATerminator.size(), FNMEATerminator2.size()) - 1;
    const LineEnd end = EarlierLineEnd(text.find(FNMEATerminator), text.find(FNMEATerminator2));
    if (end.at == npos) {
      FDelayedData.assign(text.substr(text.size() - std::min(text.size(), endReach)));
      return;
    }
    FSkippingOverlongLine = false;
    ++FOverlongLines;
    pos = end.at + end.length;
  }
  ForwardSearch prefixes(text, FNMEAPrefix), ends(text, FNMEATerminator),
      ends2(text, FNMEATerminator2);
  while (pos < text.size()) {
    // A sentence starts at the prefix: noise, a stray character, a binary
    // message or the tail of a sentence whose head was lost in front of it
    // is dropped.
    const std::size_t p = noPrefix ? pos : prefixes.From(pos);
    if (p == npos) {
      // Only the start of a longer prefix cut by the block's end can matter.
      std::string_view rest = text.substr(pos);
      std::size_t keep = std::min(rest.size(), FNMEAPrefix.size() - 1);
      while (keep > 0 && !FNMEAPrefix.starts_with(rest.substr(rest.size() - keep)))
        --keep;
      KeepDelayedData(buffer, text.size() - keep);
      return;
    }
    const std::size_t bodyStart = p + FNMEAPrefix.size();
    const LineEnd end = EarlierLineEnd(ends.From(bodyStart), ends2.From(bodyStart));
    const std::size_t t = end.at;
    // Blanks and controls in front of a sentence are trimmed off anyway, and
    // do not count towards its length.
    std::size_t start = p;
    while (noPrefix && start < (t == npos ? text.size() : t) &&
           static_cast<unsigned char>(text[start]) <= ' ')
      ++start;
    if (t == npos) {
      KeepDelayedData(buffer, start);
      return;
    }
    if (t - start > MaxLineLength) {
      ++FOverlongLines;
    } else {
      std::string_view sentence = TrimBlanksAndControls(text.substr(p, t - p));
      if (IsValidCommand(sentence)) {
        sentences.push_back(sentence);
        LogAccepted(sentence);
      }
    }
    pos = t + end.length;
  }
}

std::vector<std::string> TVoskCustomGPSReceiver::ExtractCommands(std::string_view text) {
  std::string buffer = std::move(FDelayedData);
  FDelayedData.clear();
  buffer.append(text);
  std::vector<std::string_view> views;
  CutSentences(buffer, views);
  return std::vector<std::string>(views.begin(), views.end());
}

void TVoskCustomGPSReceiver::ParseNMEA(std::string_view text) {
  std::string buffer = std::move(FDelayedData);
  FDelayedData.clear();
  buffer.append(text);
  std::vector<std::string_view> sentences;
  CutSentences(buffer, sentences);
  for (std::string_view sentence : sentences)
    ExtractPosition(sentence);
}

} // namespace gnss
