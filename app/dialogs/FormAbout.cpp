/*
 * The about box: a fixed-size panel with a background picture and three labels, filled in by
 * showEvent each time the box is shown. The version label reads the file version at show time
 * through VersionLine. The box is centred on its parent's top-level window before the base show
 * runs.
 */
#include "app/dialogs/FormAbout.h"

#include <QLabel>

#include "app/widgets/FormParts.h"
#include "app/widgets/Text.h"
#include "core/util/Version.h"

namespace quillby {

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Quillby E-Library"));
    setFixedSize(591, 399);
    QWidget* panel = MakeChild<QWidget>(this, "Panel1", QRect(0, 0, 591, 399));
    MakePicture(panel, "Image1", "sys-002.pak", QRect(0, 0, 591, 399));
    // Created empty; showEvent writes the version line here on every show.
    label5_ = MakeFormLabel(panel, "Label5", QRect(231, 150, 340, 36), 24, QString(), Qt::AlignRight | Qt::AlignVCenter,
                            QStringLiteral("Segoe UI Light"));
    label1_ = MakeFormLabel(panel, "Label1", QRect(16, 210, 560, 24), 16, QString(), Qt::AlignLeft | Qt::AlignVCenter,
                            QStringLiteral("Segoe UI"));
    label6_ = MakeFormLabel(panel, "Label6", QRect(16, 244, 560, 120), 13, QString(), Qt::AlignLeft | Qt::AlignTop,
                            QStringLiteral("Segoe UI"));
    label6_->setWordWrap(true);
}

QString TFormAbout::VersionLine(const QString& fileVersion)
{
    // An empty version is not checked for, so it yields the prefix and its two blanks alone.
    return QStringLiteral("Version  ") + fileVersion;
}

void TFormAbout::showEvent(QShowEvent* event)
{
    label5_->setText(VersionLine(Q(GetFileVersion())));
    if (QWidget* owner = parentWidget()) {
        // Centres on the window's client geometry, not its frame: a 1200 by 800 window at (0, 0)
        // puts the 591 by 399 box at (304, 200), by integer division.
        const QRect frame = owner->window()->geometry();
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
    }
    label1_->setText(QStringLiteral("Your bookshelf from the Quillby store, on your desktop."));
    label6_->setText(
        QStringLiteral("Quillby E-Library keeps the books you bought, borrowed or subscribed to in the Quillby store "
                       "on this computer. Sign in with your store account, and your shelf, collections and reading "
                       "positions follow you; read page-image books in the book view and EPUB books chapter by "
                       "chapter, by day, by night or in sepia."));
    // The fixed width matches the label's 560-pixel geometry, so the wrapped text breaks at that
    // width.
    label6_->setFixedWidth(560);
    // The base show runs last, so the texts and the position are already set when the box appears.
    QDialog::showEvent(event);
}

}  // namespace quillby
