#pragma once
// The widget of TButton: a push button with the keyboard rules of a window's buttons.

#include <QPushButton>

namespace tf {

class ButtonWidget final : public QPushButton {
public:
    ButtonWidget();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tf
