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
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace tf::ado
