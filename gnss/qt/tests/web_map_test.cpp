/*
 * Checks the map address, the zoom limits and the returned codes without starting a browser.
 * RecordingOpener keeps each address it is handed and returns a preset answer, so a test can
 * inspect the address and play a failed opening. Codes are compared with 32, the border between
 * failure and success.
 */
#include "gnss/qt/web_map.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace gnss;

namespace {

struct RecordingOpener : UrlOpener {
  bool answer = true;
  std::vector<QUrl> opened;
  bool Open(const QUrl &address) override {
    opened.push_back(address);
    return answer;
  }
};

} // namespace

TEST(WebMap, TheAddressCarriesThePositionAndTheFixedKeys) {
  RecordingOpener opener;
  EXPECT_GT(ShowOnGoogleMaps("41.5", "29.0083333333333", 12, opener), 32);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0].toString(QUrl::FullyEncoded).toStdString(),
            "https://maps.google.com/maps?q=41.5,29.0083333333333&num=1&t=k&view=map&z=12");

  // Texts that would add keys or cut the address stay inside the value.
  ShowOnGoogleMaps("1&t=x#y z", "2;rm -rf /", 3, opener);
  const QUrl hostile = opener.opened.back();
  const QUrlQuery query(hostile);
  EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded).toStdString(), "1&t=x#y z,2;rm -rf /");
  EXPECT_EQ(query.queryItemValue("t").toStdString(), "k");
  EXPECT_TRUE(hostile.fragment().isEmpty());

  opener.answer = false;
  EXPECT_LE(ShowOnGoogleMaps("1", "2", 3, opener), 32);
}

TEST(WebMap, ZoomRangeAndTheCurrentPosition) {
  RecordingOpener opener;
  TVoskCustomGPSReceiver receiver;
  // 41 degrees 30 minutes south is -(41 + 30/60) = -41.5, and 0.18 seconds of longitude is
  // 0.18/3600 = 0.00005, which has to appear in plain digits, not as an exponent.
  receiver.GetPosition().FLatitude_Degree = 41;
  receiver.GetPosition().FLatitude_Minute = 30;
  receiver.GetPosition().FLatitude_Direction = cpSouth;
  receiver.GetPosition().FLongitude_Second = 0.18L;
  // The nearest values outside the range on either side; the zoom is checked before the opener is
  // used, so nothing may be recorded.
  for (int zoom : {-1, 22}) {
    try {
      ShowOnGoogleMaps(receiver, zoom, opener);
      ADD_FAILURE() << zoom;
    } catch (const EVoskGPSReceiverException &e) {
      EXPECT_STREQ(e.what(), "Zoom must be a value between 0 and 21.");
    }
  }
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_GT(ShowOnGoogleMaps(receiver, 0, opener), 32);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(QUrlQuery(opener.opened[0]).queryItemValue("q").toStdString(), "-41.5,0.00005");
  EXPECT_EQ(QUrlQuery(opener.opened[0]).queryItemValue("z").toStdString(), "0");
}
