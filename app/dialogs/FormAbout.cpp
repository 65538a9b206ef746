#include "app/dialogs/FormAbout.h"

#include <QLabel>

#include "app/startup/SystemPictures.h"
#include "core/util/Version.h"

namespace quillby {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& family, int pixelSize, QRect geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font(family);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    return label;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Quillby E-Library"));
    setFixedSize(591, 399);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, 591, 399);
    auto* image = new QLabel(panel);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(0, 0, 591, 399);
    image->setPixmap(LoadSystemPicture(QStringLiteral("sys-002.pak")));
    label5_ = MakeLabel(panel, "Label5", QStringLiteral("Segoe UI Light"), 24, QRect(231, 150, 340, 36));
    label5_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label1_ = MakeLabel(panel, "Label1", QStringLiteral("Segoe UI"), 16, QRect(16, 210, 560, 24));
    label6_ = MakeLabel(panel, "Label6", QStringLiteral("Segoe UI"), 13, QRect(16, 244, 560, 120));
    label6_->setWordWrap(true);
    label6_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString TFormAbout::VersionLine(const QString& fileVersion)
{
    return QStringLiteral("Version  ") + fileVersion;
}

void TFormAbout::showEvent(QShowEvent* event)
{
    label5_->setText(VersionLine(QString::fromStdString(GetFileVersion())));
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->geometry();
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
    }
    label1_->setText(QStringLiteral("Your bookshelf from the Quillby store, on your desktop."));
    label6_->setText(
        QStringLiteral("Quillby E-Library keeps the books you bought, borrowed or subscribed to in the Quillby store "
                       "on this computer. Sign in with your store account, and your shelf, collections and reading "
                       "positions follow you; read page-image books in the book view and EPUB books chapter by "
                       "chapter, by day, by night or in sepia."));
    label6_->setFixedWidth(560);
    QDialog::showEvent(event);
}

}  // namespace quillby
