#include "app/widgets/FormParts.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "app/widgets/SystemPictures.h"

namespace quillby {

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
    label->setPixmap(LoadSystemPicture(QString::fromLatin1(picture)));
    return label;
}

QPushButton* MakePictureButton(QWidget* parent, const char* name, const char* picture, QRect geometry)
{
    auto* button = MakeChild<QPushButton>(parent, name, geometry);
    button->setFlat(true);
    button->setIcon(QIcon(LoadSystemPicture(QString::fromLatin1(picture))));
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
