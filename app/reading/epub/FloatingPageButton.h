#pragma once

#include <QPushButton>
#include <QRect>

namespace quillby {

// A button that floats over the chapter in full screen: a translucent dark disc with its picture
// drawn in white on it, whatever colour the picture has. On a white or sepia page the disc shows,
// on a black one the white picture: the button is found in every colour mode. Its picture is a
// system picture (read when the button first shows); it never takes the focus.
class FloatingPageButton : public QPushButton {
public:
    FloatingPageButton(QWidget* parent, const char* name, const char* picture, QRect geometry);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillby
