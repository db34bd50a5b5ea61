#include "progress_box.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QApplication>
#include <QProgressDialog>

#include "operation_scope.h"
#include "platform/system/exception.h"

namespace tf {
namespace {

// A progress bar counts in ints: a larger total is shown in proportion.
int scaled(std::size_t done, std::size_t total) {
    if (total <= INT_MAX)
        return static_cast<int>(done);
    return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * INT_MAX);
}

}  // namespace

ProgressBox::ProgressBox(OperationScope& scope, std::size_t total, std::chrono::milliseconds after)
    : scope_(scope),
      total_(total),
      after_(after),
      window_(QApplication::activeWindow()),
      focus_(QApplication::focusWidget()) {
    clock_.start();
}

ProgressBox::~ProgressBox() {
    if (!dialog_)
        return;
    dialog_.reset();
    if (window_)
        window_->activateWindow();
    if (focus_)
        focus_->setFocus(Qt::OtherFocusReason);
}

bool ProgressBox::cancelled() const {
    return dialog_ && dialog_->wasCanceled();
}

void ProgressBox::show(const QString& label, std::size_t done) {
    if (!dialog_) {
        if (clock_.elapsed() < after_.count())
            return;
        // Not modal to Qt: a modal one would turn the event loop in setValue, and the scope
        // keeps the other windows from the person's input already.
        dialog_ = std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0,
                                                    total_ == 0 ? 0 : scaled(total_, total_),
                                                    window_.data());
        dialog_->setWindowModality(Qt::NonModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        // Its Cancel, Esc in it and its close box each give the operation up.
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, &scope_,
                         [scope = &scope_] { scope->end(WaitEnd::GivenUp); });
        QObject::connect(dialog_.get(), &QDialog::rejected, &scope_,
                         [scope = &scope_] { scope->end(WaitEnd::GivenUp); });
        scope_.setOwnWidget(dialog_.get());
        // It does not take the keys: what the person types meanwhile is held for the window it
        // was typed into (a space would press Cancel here), and Esc there gives the work up.
        dialog_->setAttribute(Qt::WA_ShowWithoutActivating);
        dialog_->show();
        dialog_->raise();
    }
    if (dialog_->labelText() != label)
        dialog_->setLabelText(label);
    if (total_ != 0)
        dialog_->setValue(scaled(std::min(done, total_), total_));
}

ProgressSteps::ProgressSteps(QString label, std::size_t total, std::chrono::milliseconds after)
    : label_(std::move(label)), box_(scope_, total, after) {
    sinceTurn_.start();
}

void ProgressSteps::at(std::size_t done) {
    // Every 50 ms at the most, looked at every 64 steps: a close waits for no one, and the
    // steps between cost nothing.
    constexpr qint64 kTurnEvery = 50;
    if (done % 64 != 0 || (sinceTurn_.elapsed() < kTurnEvery && !box_.due()))
        return;
    sinceTurn_.restart();
    box_.show(label_, done);
    scope_.turn();
    if (scope_.ended() || box_.cancelled())
        throw EAbort("Operation aborted");
}

}  // namespace tf
