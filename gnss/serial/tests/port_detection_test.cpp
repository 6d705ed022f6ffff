/*
 * Tests the search for the port and rate at which a GPS device talks. The tally that judges
 * received blocks is checked first, on plain strings. The whole search then runs against a
 * pseudo-terminal, where a background thread plays a device that answers according to the rate the
 * search has just set. The fixture logs each port and rate announced through OnDetect, so a test
 * can check what was tried as well as what was found.
 */
#include "gnss/serial/detection_tally.h"
#include "receiver_test_support.h"

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace gnss;
using gnss::testing::ReceiverTest;
using gnss::testing::Sentence;
using platform::serial::testing::kernelLineView;
using namespace std::chrono_literals;

namespace {

// A device that talks NMEA only at one rate and line noise at every other.
class Device {
public:
  // The line is made non-blocking so that a write to a full one fails at once; a blocked write
  // would keep the thread from seeing stop_, and the destructor's join would hang. The pty is held
  // by reference and must outlive the device.
  Device(platform::serial::testing::PtyPair &pty, std::uint32_t baud, bool silent = false)
      : thread_([this, &pty, baud, silent] {
          ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);
          const std::string nmea =
              Sentence("GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A");
          const std::string noise = "\x8f\x17\xe3\x01\x55\xaa\x0e";
          while (!stop_) {
            if (!silent) {
              // The rate is read again before each write, so the output changes within one 5 ms
              // pause of the search setting another rate.
              const std::string &out = kernelLineView(pty.masterFd()).baud == baud ? nmea : noise;
              [[maybe_unused]] auto n = ::write(pty.masterFd(), out.data(), out.size());
            }
            std::this_thread::sleep_for(5ms);
          }
        }) {}
  ~Device() {
    stop_ = true;
    thread_.join();
  }

private:
  // Declared before thread_ because members are initialised in this order and the thread reads the
  // flag as soon as it starts.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class DetectionTest : public ReceiverTest {
protected:
  DetectionTest() {
    gps->DetectTiming = {14, 20, 5};
    gps->OnDetect = [this](TVoskGPSReceiver &, TCommPort port, TBaudRate rate, bool &cancel) {
      tried.emplace_back(port, rate);
      // The attempt is logged before the comparison, so cancelAt = 1 cancels the first one, and 0
      // never matches because the size is then at least 1.
      cancel = cancelAt == static_cast<int>(tried.size());
    };
  }
  std::vector<std::pair<TCommPort, TBaudRate>> tried;
  int cancelAt = 0;
};

} // namespace

// Each block adds at most one to either count, and nothing is joined across blocks. In the cut
// case "$GPR", "MC,1\r\n" and "$GPGG" each show a prefix or a line end, which makes three framing
// hits, while no block holds a whole type. A device is found only when both counts reach two.
TEST(DetectionTally, TwoBlocksNamingATypeAndTwoWithTheFramingFindADevice) {
  const std::string rmc = Sentence("GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511");
  const struct {
    const char *what;
    std::string prefix;
    std::vector<std::string> blocks;
    int sentenceHits, framingHits;
  } cases[] = {
      {"a talking device", "$", {rmc, rmc}, 2, 2},
      {"one block naming two types counts once", "$", {"$GPGGA $GPRMC"}, 1, 1},
      {"types cut by the blocks' ends", "$", {"$GPR", "MC,1\r\n", "$GPGG", "A,1"}, 0, 3},
      {"proprietary sentences only", "$", {"$PGRMZ,246,f,3\r\n", "$PUBX,00\r\n"}, 0, 2},
      {"the line end where there is no prefix", "!!", {"GGA\r\n", "VTG"}, 2, 1},
      {"an empty prefix is found nowhere", "", {"GGA,1", "RMC,2\r\n"}, 2, 1},
  };
  for (const auto &c : cases) {
    TDetectionTally tally(c.prefix, "\r\n");
    for (const std::string &block : c.blocks)
      tally.Take(block);
    EXPECT_EQ(tally.SentenceHits(), c.sentenceHits) << c.what;
    EXPECT_EQ(tally.FramingHits(), c.framingHits) << c.what;
    EXPECT_EQ(tally.Found(), c.sentenceHits >= 2 && c.framingHits >= 2) << c.what;
  }
}

TEST_F(DetectionTest, FindsTheRateAtWhichTheDeviceTalks) {
  Device device(pty, 38400);
  std::string port;
  TBaudRate rate = br000075;
  ASSERT_TRUE(gps->DetectGPS(br009600, br057600, port, rate));
  EXPECT_EQ(port, pty.path());
  EXPECT_EQ(rate, br038400);
  // The rates are tried upwards and the search stops at the first that answers, so 57600 is in the
  // range but never tried.
  const std::vector<std::pair<TCommPort, TBaudRate>> expected = {
      {spCustom, br009600}, {spCustom, br014400}, {spCustom, br019200}, {spCustom, br038400}};
  EXPECT_EQ(tried, expected);
  platform::serial::SerialPort again;
  EXPECT_TRUE(again.open(pty.path())) << "the search closes the port it found";
}

TEST_F(DetectionTest, AQuietPortIsTriedForItsFullScheduleAndGivesNothing) {
  Device device(pty, 0, true);
  std::string port = "unchanged";
  TBaudRate rate = br000110;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(gps->DetectGPS(br004800, br009600, port, rate));
  const auto took = std::chrono::steady_clock::now() - start;
  // A failed search clears the port name but leaves the rate as the caller had it.
  EXPECT_EQ(port, "");
  EXPECT_EQ(rate, br000110);
  EXPECT_EQ(tried.size(), 3u);
  // The least time is 3 rates × 14 attempts × 20 ms = 840 ms, from the timing set in the fixture.
  EXPECT_GE(took, 3 * 14 * 20ms) << "14 attempts with their pauses at each rate";
}

TEST_F(DetectionTest, NoiseWithoutKnownSentenceTypesIsNeverAccepted) {
  Device device(pty, 1); // never at this rate: noise only
  std::string port;
  TBaudRate rate = br000075;
  EXPECT_FALSE(gps->DetectGPS(br004800, br004800, port, rate));
}

TEST_F(DetectionTest, CancelAndEmptyRangesEndTheSearchBeforeAnyRead) {
  Device device(pty, 38400);
  TCommPort found = spCOM1;
  TBaudRate rate = br000075;
  std::string name;

  // The device would answer at this very rate, so a false result can only come from the cancel.
  cancelAt = 1;
  EXPECT_FALSE(gps->DetectGPS(br038400, br038400, name, rate));
  EXPECT_EQ(tried.size(), 1u);
  EXPECT_EQ(name, "");
  EXPECT_EQ(rate, br000075);

  cancelAt = 0;
  tried.clear();
  EXPECT_FALSE(gps->DetectGPS(br057600, br038400, name, rate)) << "an empty range tries nothing";
  EXPECT_TRUE(tried.empty());

  // The numbered search covers COM1 .. COM254 only: a custom port is never
  // tried, and starting at the custom port ends at once.
  EXPECT_FALSE(gps->DetectGPS(found, rate));
  // The numbered search reports failure by overwriting the caller's spCOM1 with spNone.
  EXPECT_EQ(found, spNone);
  EXPECT_FALSE(gps->DetectGPS(spCustom, br038400, br038400, found, rate));
  EXPECT_TRUE(tried.empty());

  listed.clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(gps->DetectGPS(name, rate));
  EXPECT_FALSE(gps->FastDetectGPS(found, rate));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "no port: false at once";
}
