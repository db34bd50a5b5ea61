#pragma once
// TADOQuery: a dataset defined by a statement. Its settings come from the window definition;
// it opens in its completion step, and a failure to open is shown there and leaves it closed.

#include <string>
#include <vector>

#include "ado_dataset.h"

namespace tf {

class TADOQuery : public TCustomADODataSet {
public:
    explicit TADOQuery(TComponent* owner);

    // The statement's lines, in the ANSI code page.
    const std::vector<std::string>& sql() const { return sql_; }
    void setSql(std::vector<std::string> lines);

    void loaded() override;

protected:
    const ComponentProperties& storedProperties() const override;

private:
    std::vector<std::string> sql_;
    bool activeStored_ = false;
};

}  // namespace tf
