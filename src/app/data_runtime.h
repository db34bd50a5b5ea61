#pragma once
// Owns the data-access runtime for the process: started by the application object's
// initialisation, stopped once at the very end, and only when the start succeeded.

namespace tf::app {

class DataRuntime {
public:
    DataRuntime() = default;
    ~DataRuntime();
    DataRuntime(const DataRuntime&) = delete;
    DataRuntime& operator=(const DataRuntime&) = delete;

    bool start();
    bool started() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace tf::app
