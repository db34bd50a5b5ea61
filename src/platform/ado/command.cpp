#include "command.h"

#include "platform/system/codepage.h"
#include "platform/system/exception.h"

namespace tf::ado {

void Command::setActiveConnection(const std::string& connectionString) {
    connection_.reset();
    provider_.reset();
    ConnectionString settings = ConnectionString::parse(connectionString);
    // Without a provider the runtime would fall back to one that is not installed here.
    std::string name = settings.value("Provider").value_or("MSDASQL");
    auto provider = makeProvider(name);
    connection_ = provider->connect(settings);
    provider_ = std::move(provider);
}

std::unique_ptr<Recordset> Command::openRecordset() {
    if (!connection_)
        throw EOleException("The command has no open connection",
                            static_cast<std::int32_t>(0x800A0E7D));
    return connection_->openRecordset(codepage::utf8FromUtf16(text_));
}

}  // namespace tf::ado
