#include "app/widgets/FormParts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <functional>
#include <utility>

#include "app/widgets/SystemPictures.h"

namespace quillby {
namespace {

// Gives a control its picture when it is first about to show. Most forms are made at start-up and
// shown much later or never, and decoding their pictures then would delay the first window.
class PictureWhenShown final : public QObject {
public:
    using Apply = std::function<void(const QPixmap&)>;
    PictureWhenShown(QWidget* control, const char* picture, Apply apply)
        : QObject(control), picture_(QString::fromLatin1(picture)), apply_(std::move(apply))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            std::exchange(apply_, {})(LoadSystemPicture(picture_));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString picture_;
    Apply apply_;
};

}  // namespace

QWidget* MakePanel(QWidget* parent, const char* name, const char* style)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    if (style) {
        panel->setAttribute(Qt::WA_StyledBackground, true);
        panel->setStyleSheet(QString::fromLatin1(style));
    }
    return panel;
}

QLabel* MakePicture(QWidget* parent, const char* name, const char* picture, QRect geometry)
{
    auto* label = MakeChild<QLabel>(parent, name, geometry);
    new PictureWhenShown(label, picture, [label](const QPixmap& pixmap) { label->setPixmap(pixmap); });
    return label;
}

QPushButton* MakePictureButton(QWidget* parent, const char* name, const char* picture, QRect geometry)
{
    auto* button = MakeChild<QPushButton>(parent, name, geometry);
    button->setFlat(true);
    new PictureWhenShown(button, picture, [button](const QPixmap& pixmap) { button->setIcon(QIcon(pixmap)); });
    button->setIconSize(geometry.size() - QSize(4, 4));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton* MakeTextButton(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = MakeChild<QPushButton>(parent, name, geometry);
    button->setText(text);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* MakeFormLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize, const QString& text,
                      Qt::Alignment alignment, const QString& family)
{
    auto* label = MakeChild<QLabel>(parent, name, geometry);
    label->setText(text);
    QFont font = label->font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    label->setAlignment(alignment);
    return label;
}

void CentreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.x() + qRound((area.width() - window->width()) / 2.0),
                 area.y() + qRound((area.height() - window->height()) / 2.0));
}

}  // namespace quillby
