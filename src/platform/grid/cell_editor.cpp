#include "cell_editor.h"

#include <algorithm>
#include <functional>
#include <limits>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "cell_editor_accessible.h"
#include "grid_control.h"
#include "platform/forms/guard.h"

namespace tf {

CellEditor::CellEditor(QWidget* parent, GridControl& grid, int column)
    : QLineEdit(parent), grid_(grid), column_(column) {
    installCellEditorAccessibility();
    setFrame(false);
    connect(this, &QLineEdit::textEdited, this,
            [this] { guarded([&] { grid_.cellTextEdited(); }); });
}

// The length limit is set here rather than at creation: setting it moves the caret, and a
// caret that moves before the editor has the focus makes a screen reader take the editor as
// focused already, so that the focus arriving goes unannounced.
void CellEditor::load(const QString& text, int limit) {
    // A text without a size of its own is held whole: Qt's default would cut it at 32767.
    setMaxLength(limit > 0 ? limit : std::numeric_limits<int>::max());
    setText(text);
    selectAll();
}

// A change is asked for before it is made; every character it brings must be one the field
// takes, else it beeps and nothing changes.
// A refusal is told to the grid too, which says why to whoever cannot hear the beep.
bool CellEditor::allowed(const QString& inserted) {
    if (!grid_.mayChangeCell()) {
        grid_.changeRefused(std::nullopt);
        return false;
    }
    for (char32_t c : inserted.toUcs4()) {
        if (!grid_.acceptsChar(c)) {
            QApplication::beep();
            grid_.changeRefused(c);
            return false;
        }
    }
    return true;
}

bool CellEditor::replaceFromOutside(int from, int to, const QString& text) {
    if (isReadOnly() || !allowed(text))
        return false;
    QString all = this->text();
    from = std::clamp(from, 0, static_cast<int>(all.size()));
    to = std::clamp(to, from, static_cast<int>(all.size()));
    all.replace(from, to - from, text);
    if (all.size() > maxLength()) {
        QApplication::beep();
        return false;
    }
    setText(all);
    setCursorPosition(from + static_cast<int>(text.size()));
    grid_.cellTextEdited();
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

// The usual editing menu, made here so that each entry that changes the text is asked for as
// the key that does the same is. Entries carry names (edit-paste...) for assistive tools.
void CellEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const auto entry = [&](const char* name, const QString& text, QKeySequence::StandardKey key,
                           bool enabled, std::function<void()> act, bool changes) {
        QAction* action = menu.addAction(text + QLatin1Char('\t') +
                                         QKeySequence(key).toString(QKeySequence::NativeText));
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, act = std::move(act), changes, key] {
            guarded([&] {
                const QString inserted =
                    key == QKeySequence::Paste ? QApplication::clipboard()->text() : QString();
                if (!changes || allowed(inserted))
                    act();
            });
        });
    };
    const bool selected = hasSelectedText();
    entry(
        "edit-undo", QLineEdit::tr("&Undo"), QKeySequence::Undo, isUndoAvailable(),
        [this] { undo(); }, true);
    entry(
        "edit-redo", QLineEdit::tr("&Redo"), QKeySequence::Redo, isRedoAvailable(),
        [this] { redo(); }, true);
    menu.addSeparator();
    entry(
        "edit-cut", QLineEdit::tr("Cu&t"), QKeySequence::Cut, selected, [this] { cut(); }, true);
    entry(
        "edit-copy", QLineEdit::tr("&Copy"), QKeySequence::Copy, selected, [this] { copy(); },
        false);
    entry(
        "edit-paste", QLineEdit::tr("&Paste"), QKeySequence::Paste,
        !QApplication::clipboard()->text().isEmpty(), [this] { paste(); }, true);
    entry(
        "edit-delete", QLineEdit::tr("Delete"), QKeySequence::Delete, selected, [this] { del(); },
        true);
    menu.addSeparator();
    entry(
        "select-all", QLineEdit::tr("Select All"), QKeySequence::SelectAll,
        !text().isEmpty() && selectedText() != text(), [this] { selectAll(); }, false);
    menu.exec(event->globalPos());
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
