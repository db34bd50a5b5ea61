#pragma once
// The whole program as main() runs it: the locale, the data runtime, the application object and
// the entry function, in the order they must start and end.

namespace tf::app {

// Runs the program named `programName` (argv[0]); the answer is main()'s.
int runProgram(const char* programName);

}  // namespace tf::app
