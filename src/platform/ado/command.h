#pragma once
// Command: a statement and the connection it runs on. The connection is made from the
// connection string when it is set and lives as long as the command.

#include <memory>
#include <string>

#include "provider.h"

namespace tf::ado {

enum class CommandType { Text = 1 };
enum class CursorLocation { Server = 2, Client = 3 };
enum class CursorType { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };
enum class LockType { ReadOnly = 1, Pessimistic = 2, Optimistic = 3, BatchOptimistic = 4 };

struct OpenOptions {
    CursorLocation location = CursorLocation::Client;
    CursorType cursor = CursorType::Static;
    LockType lock = LockType::Optimistic;
    int cacheSize = 1;
    int maxRecords = 0;  // no limit
};

class Command {
public:
    Command() = default;

    void setCommandType(CommandType type) { type_ = type; }
    CommandType commandType() const { return type_; }
    void setCommandText(std::u16string text) { text_ = std::move(text); }
    const std::u16string& commandText() const { return text_; }

    // Makes and opens the connection named by `connectionString` (the provider's engine).
    void setActiveConnection(const std::string& connectionString);
    bool hasConnection() const { return connection_ != nullptr; }

    // Runs the command text; null when the statement returns no result set.
    std::unique_ptr<Recordset> openRecordset(const OpenOptions& options);

private:
    CommandType type_ = CommandType::Text;
    std::u16string text_;
    std::unique_ptr<Provider> provider_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace tf::ado
