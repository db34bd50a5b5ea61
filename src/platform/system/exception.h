#pragma once
// The failure classes. Every failure of the program is one of these, carrying the text that the
// user will read; nothing returns an error code.

#include <cstdint>
#include <exception>
#include <string>

namespace tf {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// Ends an operation silently while the program runs.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A failure of the data-access runtime, with the code it reported.
class EOleSysError : public Exception {
public:
    EOleSysError(std::string message, std::int32_t code)
        : Exception(std::move(message)), code_(code) {}
    std::int32_t errorCode() const noexcept { return code_; }

private:
    std::int32_t code_;
};

class EOleException : public EOleSysError {
public:
    using EOleSysError::EOleSysError;
};

}  // namespace tf
