// The program as it ships, with the memory budget for one result lowered to the bytes in
// TF_TEST_SNAPSHOT_BUDGET through the library's own interface: a test reaches the budget
// without a table of half the machine's memory. Built as "tableform" in a folder of its own,
// so that its window and boxes carry the program's own title; built a second time with the
// window's query on a PostgreSQL server.
#include <cstdlib>
#include <string>

#include "app/program.h"
#include "platform/ado/snapshot_budget.h"

int main(int, char** argv) {
    if (const char* bytes = std::getenv("TF_TEST_SNAPSHOT_BUDGET"))
        tf::ado::setSnapshotBudget(std::stoull(bytes));
    return tf::app::runProgram(argv[0]);
}
