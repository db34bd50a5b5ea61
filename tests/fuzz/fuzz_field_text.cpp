// Every field class takes any text from the cell editor and any variant from code, under more
// than one locale. A value it accepts must come back unchanged through the text the cell
// editor starts from (bytes aside, which no class shows as text); a value it refuses is refused
// with a failure of the Exception family.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/exception.h"
#include "support/memory_dataset.h"

namespace {

using fieldtest::Kind;

constexpr const char* kLocales[] = {"C.UTF-8", "de_DE.UTF-8"};

// Days before the epoch keep their time of day positive: -1.25 and -1.75 are different days at
// the same time, -0.25 and 0.25 the same moment. The moment on one continuous scale:
double moment(double days) {
    const double whole = std::trunc(days);
    return whole + std::fabs(days - whole);
}

bool sameValue(const tf::Variant& a, const tf::Variant& b, Kind kind) {
    const auto da = a.get<double>(), db = b.get<double>();
    if (da && db && std::isnan(*da) && std::isnan(*db))
        return true;
    // Times are shown to the millisecond: what lies below it has no text.
    const auto ta = a.get<tf::DateTime>(), tb = b.get<tf::DateTime>();
    if (ta && tb) {
        double apart = std::fabs(moment(ta->days) - moment(tb->days));
        // A time field shows the time of day alone: 23:59:59.9999 is shown as midnight.
        if (kind == Kind::Time) {
            apart = std::fmod(apart, 1.0);
            apart = std::min(apart, 1.0 - apart);
        }
        return apart <= 1.0 / 86400000;
    }
    return a == b;
}

std::string describe(const tf::Variant& v) {
    char number[64] = "";
    if (auto d = v.get<double>())
        std::snprintf(number, sizeof number, "double %.17g", *d);
    else if (auto t = v.get<tf::DateTime>())
        std::snprintf(number, sizeof number, "date %.17g", t->days);
    else if (auto c = v.get<tf::Currency>())
        std::snprintf(number, sizeof number, "currency %lld", static_cast<long long>(c->scaled));
    else
        std::snprintf(number, sizeof number, "variant of type %d", static_cast<int>(v.type()));
    return number;
}

[[noreturn]] void fail(const char* locale, Kind kind, const std::string& what) {
    std::fprintf(stderr, "locale %s, field kind %d: %s\n", locale, static_cast<int>(kind),
                 what.c_str());
    std::abort();
}

// After an accepted assignment: the editor's text, typed into the same field of a new record,
// gives the same value. (Handed back to the record it came from it would assign nothing.)
void checkEditTextReadsBack(tf::TField& field, const char* locale, Kind kind) {
    field.displayText();
    if (field.isNull())
        return;
    const tf::Variant before = field.value();
    if (before.get<tf::Bytes>())
        return;  // bytes have no text: every class shows a placeholder for them
    const std::string text = field.editText();
    fieldtest::OneField typed(kind);
    try {
        typed.field().setText(text);
    } catch (const tf::Exception& e) {
        fail(locale, kind,
             "editor text '" + text + "' of " + describe(before) + " refused: " + e.what());
    }
    // A variant field keeps a number as a number, but a text comes back as a text: there the
    // shown text is what must survive.
    if (kind == Kind::Variant ? typed.field().editText() != text
                              : !sameValue(typed.field().value(), before, kind))
        fail(locale, kind,
             "editor text '" + text + "' of " + describe(before) + " reads back as " +
                 describe(typed.field().value()));
}

template <typename Assign>
void assignAndCheck(const char* locale, Kind kind, Assign assign) {
    fieldtest::OneField one(kind);
    try {
        assign(one.field());
    } catch (const tf::Exception&) {
        return;  // refused, as a person would be told
    }
    checkEditTextReadsBack(one.field(), locale, kind);
}

template <typename T>
T fromBytes(const std::uint8_t* data, std::size_t size) {
    T value{};
    std::memcpy(&value, data, std::min(size, sizeof value));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The same bytes read as the numbers a program might assign.
    const std::vector<tf::Variant> variants = {
        tf::Variant(text),
        tf::Variant(fromBytes<std::int64_t>(data, size)),
        tf::Variant(fromBytes<std::int32_t>(data, size)),
        tf::Variant(fromBytes<double>(data, size)),
        tf::Variant(tf::Currency{fromBytes<std::int64_t>(data, size)}),
        tf::Variant(tf::DateTime{fromBytes<double>(data, size)}),
        tf::Variant(tf::Bytes(text.begin(), text.end())),
    };
    for (const char* locale : kLocales) {
        fieldtest::LocaleSwitch in(locale);
        if (!in.ok())
            std::abort();  // the fuzzer needs both locales installed
        for (int k = static_cast<int>(Kind::String); k <= static_cast<int>(Kind::Variant); ++k) {
            const auto kind = static_cast<Kind>(k);
            assignAndCheck(locale, kind, [&](tf::TField& f) { f.setText(text); });
            for (const tf::Variant& v : variants)
                assignAndCheck(locale, kind, [&](tf::TField& f) { f.setValue(v); });
        }
    }
    return 0;
}
