#pragma once
// Command: a statement and the connection it runs on. The connection is made from the
// connection string when it is set and lives as long as the command.

#include <memory>
#include <string>

#include "provider.h"

namespace tf::ado {

// Every recordset is a client-side snapshot with optimistic stores, whatever cursor type a
// dataset names: the type is a stored setting of the dataset, not a choice of the engine.
enum class CursorType { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };

class Command {
public:
    Command() = default;

    void setCommandText(std::u16string text) { text_ = std::move(text); }
    const std::u16string& commandText() const { return text_; }

    // Makes and opens the connection named by `connectionString` (the provider's engine).
    void setActiveConnection(const std::string& connectionString);
    bool hasConnection() const { return connection_ != nullptr; }

    // Runs the command text and reads its whole result into a snapshot that scrolls both ways;
    // null when the statement returns no result set.
    std::unique_ptr<Recordset> openRecordset();

private:
    std::u16string text_;
    std::unique_ptr<Provider> provider_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace tf::ado
