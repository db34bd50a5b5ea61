#pragma once
// The cell editor: a single-line text box over the grid's current cell. Its text stays apart
// from the field until the grid writes it, and it remembers whether it was changed since it was
// last loaded. Every change is asked for first, and characters the field does not take are
// dropped with a beep.

#include <functional>

#include <QLineEdit>

namespace tf {

class CellEditor final : public QLineEdit {
public:
    struct Rules {
        std::function<bool()> mayChange;  // may the cell be changed now? (may begin an edit)
        std::function<bool(char32_t)> acceptsChar;  // does the field take this character?
    };
    CellEditor(QWidget* parent, Rules rules);

    // Shows the field's text; the text counts as unchanged again.
    void load(const QString& text);
    bool changed() const { return changed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool allowed(const QString& inserted);

    Rules rules_;
    bool changed_ = false;
};

}  // namespace tf
