/*
 * Presents a cell's line edit to assistive technology as an editable text. A factory wraps each
 * CellEditor in an interface that keeps no copy of the text: reads ask the line edit at the time
 * of the call, and caret and selection moves go straight to it. Changes of the text take a longer
 * way: setting, inserting and deleting all become replaceText, which hands a range to
 * CellEditor::replaceFromOutside.
 */
#include "cell_editor_accessible.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLineEdit>

#include "cell_editor.h"
#include "platform/system/one_operation.h"

namespace tf {
namespace {

// The editor is recognised by dynamic_cast, since CellEditor has no Q_OBJECT and its class name
// reads as QLineEdit. Null leaves other objects to the remaining factories; Qt takes ownership of
// an interface returned.
QAccessibleInterface* accessibleCellEditor(const QString&, QObject* object) {
    if (auto* editor = dynamic_cast<CellEditor*>(object))
        return new CellEditorAccessible(editor);
    return nullptr;
}

}  // namespace

void installCellEditorAccessibility() {
    // A static is initialised once, so the call from each editor's constructor installs a single
    // factory. The comma gives the void call a value to store.
    static const bool installed = (QAccessible::installFactory(&accessibleCellEditor), true);
    Q_UNUSED(installed);
}

CellEditorAccessible::CellEditorAccessible(QLineEdit* editor)
    : QAccessibleWidget(editor, QAccessible::EditableText) {}

QLineEdit* CellEditorAccessible::lineEdit() const {
    return static_cast<QLineEdit*>(widget());
}

// Each cast to the exact base must come before the conversion to void*: with several bases they
// lie at different addresses, and the caller casts back blindly.
void* CellEditorAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return waitTurning() ? nullptr : static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString CellEditorAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return lineEdit()->text();
    return QAccessibleWidget::text(t);
}

// Typing's road: the editor asks the grid before it takes the text.
void CellEditorAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // The range covers the whole text: for "cherry" it is 0 to 6.
    replaceText(0, characterCount(), text);
}

QAccessible::State CellEditorAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !lineEdit()->isReadOnly();
    s.readOnly = lineEdit()->isReadOnly();
    s.selectableText = true;
    return s;
}

void CellEditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    // No selection is -1 to -1, as with Qt's other text interfaces: the bus reports the caret.
    *startOffset = *endOffset = -1;
    // A line edit has one selection at most, so only index 0 can exist. The end is one past the
    // last character: "err" selected in "cherry" gives 2 and 2 + 3 = 5.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = *startOffset + static_cast<int>(lineEdit()->selectedText().size());
}

int CellEditorAccessible::selectionCount() const {
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

// Replaces a selection already there, as the line edit cannot hold two.
void CellEditorAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void CellEditorAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

// Turns two offsets into a start and a length: 2 to 5 becomes 2 and 3. Reversed offsets give a
// negative length, which QLineEdit selects backwards.
void CellEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int CellEditorAccessible::cursorPosition() const {
    return lineEdit()->cursorPosition();
}

void CellEditorAccessible::setCursorPosition(int position) {
    lineEdit()->setCursorPosition(position);
}

QString CellEditorAccessible::text(int startOffset, int endOffset) const {
    const QString all = lineEdit()->text();
    // The start is clamped first because it is the lower bound for the end. In "cherry", 2 to -1
    // gives "erry", and 4 to 2 gives an empty text.
    const int from = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    const int to = endOffset < 0 ? static_cast<int>(all.size())
                                 : std::clamp(endOffset, from, static_cast<int>(all.size()));
    return all.mid(from, to - from);
}

int CellEditorAccessible::characterCount() const {
    return static_cast<int>(lineEdit()->text().size());
}

// Measured from the text's left edge, as long as it is not scrolled; near enough for a reader
// that shows where a character is.
QRect CellEditorAccessible::characterRect(int offset) const {
    QLineEdit* edit = lineEdit();
    const QString all = edit->text();
    if (offset < 0 || offset >= all.size())
        return {};
    const QFontMetrics metrics = edit->fontMetrics();
    const QRect box = edit->contentsRect().marginsRemoved(edit->textMargins());
    // For offset 2 in "cherry" this is the left edge plus the width of "ch".
    const int x = box.left() + metrics.horizontalAdvance(all.left(offset));
    const QRect rect(x, box.top(), metrics.horizontalAdvance(all.at(offset)), box.height());
    // Assistive technology works in screen coordinates; the size needs no mapping.
    return QRect(edit->mapToGlobal(rect.topLeft()), rect.size());
}

int CellEditorAccessible::offsetAtPoint(const QPoint& point) const {
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

// A line edit scrolls to keep its caret visible, so moving the caret does the scrolling. The end
// index is not used.
void CellEditorAccessible::scrollToSubstring(int startIndex, int) {
    lineEdit()->setCursorPosition(startIndex);
}

QString CellEditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    const int count = characterCount();
    // An offset equal to the count is valid, as the caret can stand after the last character.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

void CellEditorAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

// An empty range replaces nothing, so the text goes in at the offset.
void CellEditorAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

// Typing's road: the editor asks the grid, then reports the change, as for a key. Nothing while
// an operation waits: the interface is not offered then, and a call that comes anyway is
// refused.
void CellEditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (waitTurning())
        return;
    // The cast relies on accessibleCellEditor having checked the type: the constructor itself
    // takes any QLineEdit. The result is dropped because the interface has no way to return it.
    static_cast<CellEditor*>(widget())->replaceFromOutside(startOffset, endOffset, text);
}

}  // namespace tf
