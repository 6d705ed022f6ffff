/*
 * Checks that the depth fall window built by the program starts hidden, draws on a control of its
 * own, and turns the real-time panel's depth into a sounding at a click.
 */
#include "sovrana/windows/depth_fall_window.h"

#include "main_fixture.h"

#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/realtime_panel.h"

#include <QLabel>
#include <QPushButton>

namespace sovrana {
namespace {

class DepthFallInProgram : public testing::MainWindowTest {};

TEST_F(DepthFallInProgram, TheProgramCreatesItHiddenOnAControlOfItsOwnAndFeedsItThePanelsDepth) {
  auto program = makeProgram();
  // Shown first, so the window is proved to stay hidden even after the main window appears.
  program->FNav().show();
  TfFall &fall = *program->windows().fFall;
  EXPECT_FALSE(fall.isVisible());
  EXPECT_EQ(fall.fecho.LayerFindByName(kDepthFallLayer), fall.fallLayer());
  EXPECT_EQ(program->FNav().fcad.LayerFindByName(kDepthFallLayer), -1) << "not on the map";

  program->windows().fRealtime->lDepthHi->setText("7.5");
  fall.btAddDepth->click();
  EXPECT_EQ(fall.soundingCount(), 1);
  EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace sovrana
