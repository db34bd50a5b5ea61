#pragma once
// The top-level widget of a TForm: a scroll area over the client area that holds the controls.

#include <QWidget>

class QScrollArea;

namespace tf {

class TForm;

class FormWindow final : public QWidget {
    Q_OBJECT

public:
    explicit FormWindow(TForm& form);

    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* client() const { return client_; }
    // Scroll bars appear when the window is smaller than this.
    void setClientExtent(QSize extent);

protected:
    bool event(QEvent* event) override;

private:
    TForm& form_;
    QScrollArea* scroll_;
    QWidget* client_;
};

}  // namespace tf
