#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "app/mainwindow/FormMain.h"
#include "app/startup/SplashForm.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

// The quit watch acts on the main window's close itself, not on a timer that polls the quit flag:
// the close is handled as soon as the event loop runs, and a disarmed watch does nothing.
TEST(SplashCloseWatch, ClosingTheMainWindowEndsTheProgramWithoutPolling)
{
    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeDevice device;
    FakeCodec codec;
    FakeMessages messages;
    test::FakeConnectivity connectivity {false};
    TGlobal global;
    TFormMain main({language, settings, users, messages, connectivity}, global);
    TSplashForm splash(language);
    NoStartupSteps steps;
    splash.Attach({settings, users, device, codec}, global, nullptr, nullptr, &main, steps);
    IStartupView& view = splash;
    view.SetTimerStart(false);  // the start-up sequence itself is not run here
    QSignalSpy ending(&splash, &TSplashForm::ProgramEnding);

    main.show();
    ASSERT_TRUE(main.close());
    QCoreApplication::processEvents();
    EXPECT_EQ(ending.count(), 0);  // disarmed

    view.SetTimerClose(true);
    main.show();
    ASSERT_TRUE(main.close());
    EXPECT_TRUE(global.QuitRequested);
    QCoreApplication::processEvents();  // the queued hand-over alone, no timer
    EXPECT_EQ(ending.count(), 1);
}

}  // namespace
}  // namespace quillby
