#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/account/AccountDialog.h"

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

}  // namespace
}  // namespace quillby
