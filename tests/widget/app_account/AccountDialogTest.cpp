#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "app/account/AccountDialog.h"
#include "app/widgets/BusyCursor.h"

namespace quillby {
namespace {

// The smallest account dialog: a confirm button and a count of its closings.
class GuardedDialog : public AccountDialog {
public:
    GuardedDialog() : confirm(new QPushButton(this)) { SetConfirmButton(confirm); }
    using AccountDialog::SetBusy;
    QPushButton* confirm;
    int closings = 0;

protected:
    void Closed(int) override { ++closings; }
};

bool WaitCursorShows()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// While a request runs, no way of closing the dialog closes it, and its confirm button is off
// under the hourglass; once the answer came, the same way closes it and the dialog empties itself.
TEST(AccountDialogGuard, EveryWayOfClosingWaitsForTheRunningRequest)
{
    struct Way {
        const char* name;
        std::function<void(GuardedDialog&)> close;
    };
    const Way ways[] = {
        {"Esc", [](GuardedDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"title bar", [](GuardedDialog& d) { d.close(); }},
        {"Cancel", [](GuardedDialog& d) { d.reject(); }},
        {"accept", [](GuardedDialog& d) { d.accept(); }},
        {"done", [](GuardedDialog& d) { d.done(7); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        GuardedDialog dialog;
        dialog.show();
        dialog.SetBusy(true);
        EXPECT_FALSE(dialog.confirm->isEnabled());
        EXPECT_TRUE(WaitCursorShows());

        way.close(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.closings, 0);

        dialog.SetBusy(false);
        EXPECT_TRUE(dialog.confirm->isEnabled());
        EXPECT_FALSE(WaitCursorShows());
        way.close(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.closings, 1);
    }
}

// A dialog that goes while its request runs (the program ends) gives the cursor back.
TEST(AccountDialogGuard, DestroyedWhileBusyRestoresTheCursor)
{
    {
        GuardedDialog dialog;
        dialog.SetBusy(true);
        ASSERT_TRUE(WaitCursorShows());
    }
    EXPECT_FALSE(WaitCursorShows());
}

// Every screen that waits (splash, login, sign-out, synchronisation, account dialogs) shares the
// one guard: repeated calls count once, and two waits at a time leave the hourglass until both end.
TEST(BusyCursorGuard, ShowsAndRestoresInPairs)
{
    struct Step {
        int guard;  // 0 or 1
        bool on;
        bool showsAfter;
    };
    const std::vector<Step> sequences[] = {
        {{0, true, true}, {0, false, false}},
        {{0, true, true}, {0, true, true}, {0, false, false}},
        {{0, false, false}, {0, false, false}},
        {{0, true, true}, {1, true, true}, {0, false, true}, {1, false, false}},
        {{0, true, true}, {1, false, true}, {0, false, false}},
    };
    for (const auto& steps : sequences) {
        BusyCursor guards[2];
        for (const Step& step : steps) {
            guards[step.guard].Set(step.on);
            EXPECT_EQ(WaitCursorShows(), step.showsAfter);
        }
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor shown(true);
        EXPECT_TRUE(WaitCursorShows());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace quillby
