#include "platform/gdi/font.h"
#include "platform/gdi/qt/font_engine.h"
#include "platform/gdi/qt/measure_memo.h"

#include <QFontMetrics>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace platform::gdi {
namespace {

// A stand-in for measuring: a different answer for every line, and a count
// of the lines really measured.
struct CountingMeasure {
  std::atomic<int> calls = 0;
  std::int32_t operator()(std::string_view line) {
    ++calls;
    return Expected(line);
  }
  static std::int32_t Expected(std::string_view line) {
    return std::int32_t(std::hash<std::string_view>()(line) & 0x7FFFFFFF);
  }
};

std::string Line(int i, std::size_t length) {
  std::string s = std::to_string(i);
  s.resize(length, 'x');
  return s;
}

TEST(MeasureMemo, KnownLinesAreNotMeasuredAgainAndLongLinesAlwaysAre) {
  MeasureMemo memo;
  CountingMeasure measure;
  const auto ask = [&](std::string_view line) {
    return memo.Advance(line, [&](std::string_view l) { return measure(l); });
  };
  const std::string longest = Line(1, MeasureMemo::kMaxLineBytes);
  const std::string tooLong = Line(1, MeasureMemo::kMaxLineBytes + 1); // the same start
  for (const std::string &line : {std::string("T"), std::string(), longest, tooLong}) {
    EXPECT_EQ(ask(line), CountingMeasure::Expected(line)) << line;
    const int before = measure.calls;
    EXPECT_EQ(ask(line), CountingMeasure::Expected(line)) << line;
    EXPECT_EQ(measure.calls - before, line.size() > MeasureMemo::kMaxLineBytes ? 1 : 0) << line;
  }
}

// The depth labels of a survey sheet, 0.0 to 399.9 m, in the order a
// sheet lists them again and again: each is measured once.
TEST(MeasureMemo, KeepsEveryDepthLabelOfASurveySheet) {
  MeasureMemo memo;
  CountingMeasure measure;
  for (int round = 0; round < 3; ++round)
    for (int tenths = 0; tenths < 4000; ++tenths) {
      const std::string label = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
      ASSERT_EQ(memo.Advance(label, [&](std::string_view l) { return measure(l); }),
                CountingMeasure::Expected(label));
    }
  EXPECT_EQ(measure.calls, 4000);
}

TEST(MeasureMemo, AFullMemoStartsAgainAndStillAnswersRight) {
  MeasureMemo memo;
  CountingMeasure measure;
  const int lines = 3 * int(MeasureMemo::kMaxEntries) + 7;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < lines; ++i) {
      const std::string line = Line(i, 8);
      ASSERT_EQ(memo.Advance(line, [&](std::string_view l) { return measure(l); }),
                CountingMeasure::Expected(line))
          << line;
    }
  // Each line was asked for twice, a memo's worth of lines apart: emptied
  // in between, so measured twice; never more.
  EXPECT_EQ(measure.calls, 2 * lines);

  int abcCalls = 0;
  for (char32_t ch = 0; ch < 2 * MeasureMemo::kMaxEntries; ++ch) {
    const auto abc = memo.Abc(ch, [&](char32_t c) -> std::optional<AbcWidths> {
      ++abcCalls;
      if (c % 3 == 0) return std::nullopt; // no glyph: known too
      return AbcWidths{std::int32_t(c), c + 1, -std::int32_t(c)};
    });
    ASSERT_EQ(abc.has_value(), ch % 3 != 0) << std::uint32_t(ch);
    if (abc) {
      EXPECT_EQ(abc->b, ch + 1);
    }
    memo.Abc(ch, [&](char32_t) -> std::optional<AbcWidths> {
      ++abcCalls;
      return std::nullopt;
    });
  }
  EXPECT_EQ(abcCalls, int(2 * MeasureMemo::kMaxEntries));
  // The first character went with the first memo's worth: measured again.
  memo.Abc(0, [&](char32_t) -> std::optional<AbcWidths> {
    ++abcCalls;
    return std::nullopt;
  });
  EXPECT_EQ(abcCalls, int(2 * MeasureMemo::kMaxEntries) + 1);
}

// An answer the measure says not to keep (a line of characters the face
// lacks) is measured again each time it is asked for; the others once.
TEST(MeasureMemo, AnswersNotToBeKeptAreMeasuredEachTime) {
  MeasureMemo memo;
  CountingMeasure measure;
  const auto ask = [&](std::string_view line) {
    return memo.Advance(line, [&](std::string_view l, bool &keep) {
      keep = l.front() != '!';
      return measure(l);
    });
  };
  for (int round = 0; round < 3; ++round)
    for (const char *line : {"12.5", "!lacked", "T1"})
      ASSERT_EQ(ask(line), CountingMeasure::Expected(line)) << line;
  EXPECT_EQ(measure.calls, 2 + 3);

  int abcCalls = 0;
  for (int round = 0; round < 3; ++round)
    for (const char32_t ch : {U'a', U'\x01'})
      memo.Abc(ch, [&](char32_t c, bool &keep) -> std::optional<AbcWidths> {
        ++abcCalls;
        keep = c != U'\x01';
        return std::nullopt;
      });
  EXPECT_EQ(abcCalls, 1 + 3);
}

// The bands of a picture measure with one font at once.
TEST(MeasureMemo, ThreadsAskingAtOnceGetTheMeasuredAnswers) {
  MeasureMemo memo;
  CountingMeasure measure;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 4000; ++i) {
        const std::string line = Line((i * 7 + t * 13) % 700, 6);
        if (memo.Advance(line, [&](std::string_view l) { return measure(l); }) !=
            CountingMeasure::Expected(line))
          ++wrong;
      }
    });
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
}

// What a font answers from its memo is what Qt measures afresh, ligatures,
// letters beyond ASCII and lines too long to be kept included.
TEST(MeasureMemo, AFontAnswersAsQtMeasuresAfresh) {
  const char *const lines[] = {"T",
                               "12.5",
                               "office fi fl",
                               "Çığ Şüö",
                               "AV",
                               "W",
                               "a line longer than any the memo keeps, measured each time"};
  const char32_t characters[] = {U'T', U'W', U'ğ', U'\u4E2D'};
  for (const std::int32_t height : {-9, -13, -40, -211}) {
    LogFont lf;
    lf.height = height;
    lf.SetFaceName("Arial");
    // Each character measured by a font of its own, gone before the next
    // is made: a font of one face and size shares its memo only while one
    // lives.
    std::map<char32_t, std::optional<AbcWidths>> freshAbc;
    for (const char32_t ch : characters)
      freshAbc[ch] = Font::Create(lf).Data()->Abc(ch);
    const Font font = Font::Create(lf);
    ASSERT_TRUE(font);
    const FontData &fd = *font.Data();
    const QFontMetrics fm(fd.qfont);
    for (int round = 0; round < 2; ++round)
      for (const char *line : lines)
        EXPECT_EQ(fd.Advance(line), fm.horizontalAdvance(QString::fromUtf8(line)))
            << height << " " << line;
    for (const char32_t ch : characters) {
      const std::optional<AbcWidths> &fresh = freshAbc[ch];
      for (int round = 0; round < 2; ++round) {
        const std::optional<AbcWidths> kept = fd.Abc(ch);
        ASSERT_EQ(kept.has_value(), fresh.has_value()) << height;
        if (!kept) continue;
        EXPECT_EQ(kept->a, fresh->a) << height;
        EXPECT_EQ(kept->b, fresh->b) << height;
        EXPECT_EQ(kept->c, fresh->c) << height;
      }
    }
  }
}

} // namespace
} // namespace platform::gdi
