// tableform: one window on one table of the local database file 1234.mdb.
#include "app/program.h"

int main(int, char** argv) {
    return tf::app::runProgram(argv[0]);
}
