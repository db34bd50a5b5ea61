/*
 * Starts the runtime successfully at most once, allows a retry after failure, and stops it on
 * destruction.
 */
#include "data_runtime.h"

#include "platform/ado/runtime.h"

namespace tf::app {

bool DataRuntime::start() {
    started_ = started_ || ado::startRuntime();
    return started_;
}

DataRuntime::~DataRuntime() {
    if (started_)
        ado::stopRuntime();
}

}  // namespace tf::app
