#pragma once
// "Key=Value;Key=Value" as the data-access runtime reads it: keys without regard to case,
// values trimmed, quoted values may hold ";".

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tf::ado {

class ConnectionString {
public:
    static ConnectionString parse(std::string_view text);

    // The value of `key`; the last one wins when a key repeats.
    std::optional<std::string> value(std::string_view key) const;
    // The value of `key` as a whole number from `min` to `max`; none when the key is not
    // given. Anything else fails with `refusal` as the provider's message.
    std::optional<int> wholeNumber(std::string_view key, int min, int max,
                                   const std::string& refusal) const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace tf::ado
