#pragma once
// The widget of TDBGrid: a table view that keeps Tab and Shift+Tab for moving between its cells,
// so the focus never leaves it by the keyboard.

#include <functional>

#include <QTableView>

namespace tf {

class GridView final : public QTableView {
public:
    GridView();

    // Told when the user made another cell current.
    void setCurrentCellListener(std::function<void(const QModelIndex&)> listener) {
        currentCellListener_ = std::move(listener);
    }

protected:
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    std::function<void(const QModelIndex&)> currentCellListener_;
};

}  // namespace tf
