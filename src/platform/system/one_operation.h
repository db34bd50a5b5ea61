#pragma once
// One operation at a time. An operation (a store, a paste, a copy, a move that needs the rest of
// a read) may wait on the window's thread in a nested event loop: for a server's answer, for the
// end of a read, for a person's answer to a box, or while it shows its progress. Windows go on
// painting meanwhile, but nothing may start another operation from inside the wait: the data
// under the first one would change while it is half done. The user interface's wait scope
// (forms/operation_scope.h) decides what is delivered while it turns; this is the check beneath
// it that holds in every build: a dataset or grid entered while a wait turns stops the program
// with a message, rather than going on on data that is no longer what it was.

namespace tf {

// While one lives, a nested wait turns on this thread. Nests.
class WaitTurning {
public:
    WaitTurning();
    ~WaitTurning();
    WaitTurning(const WaitTurning&) = delete;
    WaitTurning& operator=(const WaitTurning&) = delete;
};

// Whether a nested wait turns on this thread now.
bool waitTurning();

// Called where an operation begins (`where` names it): inside a turning wait, writes why to the
// error output and aborts. Never returns then.
void refuseReentry(const char* where) noexcept;

// For the tests of the rule: what happens instead of the abort (null: the abort again).
using ReentryHandler = void (*)(const char* where);
void setReentryHandler(ReentryHandler handler);

}  // namespace tf
