#include "wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "exception.h"

namespace tf {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0)
        throw Exception(std::string("The program could not make a descriptor to wait on: ") +
                        std::strerror(errno));
}

WakeSignal::~WakeSignal() {
    ::close(fd_);
}

void WakeSignal::raise() noexcept {
    // Never read back: the counter only grows, and the descriptor stays readable.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

}  // namespace tf
