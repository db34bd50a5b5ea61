#pragma once
// A descriptor that becomes readable once raised, and stays so: news from another thread that
// the window's thread waits for as it waits for anything outside (outside_wait.h), so that its
// windows go on painting meanwhile.

namespace tf {

class WakeSignal {
public:
    // Throws Exception when the system has no descriptor left to give.
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // From any thread.
    void raise() noexcept;
    int descriptor() const { return fd_; }

private:
    int fd_;
};

}  // namespace tf
