/*
 * Builds a Google Maps address from a position and a zoom and hands it to a UrlOpener. The
 * receiver form of ShowOnGoogleMaps checks the zoom, turns the position into decimal text and
 * calls the text form, which takes the zoom unchecked.
 */
#include "gnss/qt/web_map.h"

#include "gnss/qt/decimal_text.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace gnss {

namespace {

class DesktopOpener : public UrlOpener {
public:
  bool Open(const QUrl &address) override { return QDesktopServices::openUrl(address); }
};

// The shell's answers: success is above 32; "file not found" otherwise.
constexpr int kOpened = 42;
constexpr int kNotOpened = 2;

} // namespace

std::shared_ptr<UrlOpener> DesktopUrlOpener() {
  return std::make_shared<DesktopOpener>();
}

QUrl GoogleMapsAddress(const std::string &latitude, const std::string &longitude, int zoom) {
  QUrl address("https://maps.google.com/maps");
  QUrlQuery query;
  // Every character that could end the value or add keys is encoded.
  const QString position = QString::fromStdString(latitude + "," + longitude);
  // The comma is exempt from encoding and stays readable between the two values, while & becomes
  // %26 and # becomes %23, so "1&t=x" cannot start a second key.
  query.addQueryItem("q", QString::fromLatin1(QUrl::toPercentEncoding(position, ",")));
  query.addQueryItem("num", "1");
  query.addQueryItem("t", "k");
  query.addQueryItem("view", "map");
  query.addQueryItem("z", QString::number(zoom));
  address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  return address;
}

int ShowOnGoogleMaps(const std::string &latitude, const std::string &longitude, int zoom,
                     UrlOpener &opener) {
  const QUrl address = GoogleMapsAddress(latitude, longitude, zoom);
  // An invalid address never reaches the opener: && stops before Open, and the answer is
  // kNotOpened.
  return address.isValid() && opener.Open(address) ? kOpened : kNotOpened;
}

int ShowOnGoogleMaps(TVoskCustomGPSReceiver &receiver, int zoom, UrlOpener &opener) {
  if (zoom < 0 || zoom > 21)
    throw EVoskGPSReceiverException("Zoom must be a value between 0 and 21.");
  return ShowOnGoogleMaps(DecimalText(receiver.GetLatitudeAsDecimalDegrees()),
                          DecimalText(receiver.GetLongitudeAsDecimalDegrees()), zoom, opener);
}

} // namespace gnss
