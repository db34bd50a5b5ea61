#pragma once
// Variant: the value handed to and read from a field. Strings are byte strings in the ANSI code
// page; wide strings are UTF-16.

#include <compare>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tf {

// A fixed-point value with four decimals, held as the value times 10,000.
struct Currency {
    std::int64_t scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

// A date and time as days since 1899-12-30; the fraction is the time of day.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

struct Null {
    friend bool operator==(Null, Null) = default;
};

using Bytes = std::vector<std::uint8_t>;

class Variant {
public:
    enum class Type { Empty, Null, Boolean, Int32, Int64, Double, Currency, Date, String, WideString, Bytes };

    Variant() = default;
    Variant(Null) : v_(Null{}) {}
    Variant(bool b) : v_(b) {}
    Variant(std::int32_t i) : v_(i) {}
    Variant(std::int64_t i) : v_(i) {}
    Variant(double d) : v_(d) {}
    Variant(Currency c) : v_(c) {}
    Variant(DateTime d) : v_(d) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::u16string s) : v_(std::move(s)) {}
    Variant(Bytes b) : v_(std::move(b)) {}

    static Variant null() { return Variant(Null{}); }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }

    template <class T>
    const T* get() const { return std::get_if<T>(&v_); }

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, Null, bool, std::int32_t, std::int64_t, double, Currency,
                 DateTime, std::string, std::u16string, Bytes>
        v_;
};

}  // namespace tf
