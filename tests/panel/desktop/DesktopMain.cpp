// The panel's windows on a real X server (see tests/support/with-xvfb.sh),
// with or without a window manager, under the application object that
// start-up makes and titles.
#include <gtest/gtest.h>

#include <QApplication>

#include "Forms.h"
#include "Pelorin2.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TApplication application;
  application.Initialize();
  application.SetTitle(Pelorin2Title());
  InitPelorin2Pictures();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
