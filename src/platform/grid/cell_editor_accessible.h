#pragma once
// What assistive technology reads of the cell editor: a single-line editable text, its text,
// caret and selection as the line edit holds them. Its text has one look throughout, and says
// so: one run of attributes covering the whole text. (Qt's own line-edit interface reports an
// empty run at every offset, and a reader that joins runs to speak a line then leaves out the
// last character: "cherr" for "cherry".)

#include <QAccessibleWidget>

class QLineEdit;

namespace tf {

// Makes the cell editors of the program use the interface below; once is enough.
void installCellEditorAccessibility();

class CellEditorAccessible final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
public:
    explicit CellEditorAccessible(QLineEdit* editor);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* lineEdit() const;
};

}  // namespace tf
