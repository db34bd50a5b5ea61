#include "cell_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "platform/forms/guard.h"

namespace tf {

CellEditor::CellEditor(QWidget* parent, Rules rules) : QLineEdit(parent), rules_(std::move(rules)) {
    setFrame(false);
    // Pasting by menu would pass by the character rules.
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QLineEdit::textEdited, this, [this] { changed_ = true; });
}

void CellEditor::load(const QString& text) {
    setText(text);
    selectAll();
    changed_ = false;
}

// A change is asked for before it is made; every character it brings must be one the field
// takes, else it beeps and nothing changes.
bool CellEditor::allowed(const QString& inserted) {
    if (!rules_.mayChange())
        return false;
    for (char32_t c : inserted.toUcs4()) {
        if (!rules_.acceptsChar(c)) {
            QApplication::beep();
            return false;
        }
    }
    return true;
}

void CellEditor::keyPressEvent(QKeyEvent* event) {
    bool pass = true;
    guarded([&] {
        const bool changes =
            event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
            event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
            event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
            (!event->text().isEmpty() && event->text().at(0).isPrint());
        if (!changes)
            return;
        pass = false;
        QString inserted;
        if (event->matches(QKeySequence::Paste))
            inserted = QApplication::clipboard()->text();
        else if (!event->text().isEmpty() && event->text().at(0).isPrint())
            inserted = event->text();
        pass = allowed(inserted);
    });
    if (pass)
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}

void CellEditor::inputMethodEvent(QInputMethodEvent* event) {
    bool pass = false;
    guarded([&] { pass = event->commitString().isEmpty() || allowed(event->commitString()); });
    if (pass)
        QLineEdit::inputMethodEvent(event);
    else
        event->accept();
}

}  // namespace tf
