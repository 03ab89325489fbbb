// Quitting on SIGTERM, SIGINT and SIGHUP without losing the last changes: the handlers only note the
// signal; the run loops check it once a frame, save, and end with the signal's own status.
#pragma once

namespace lt {

// Installs the handlers (once; later calls do nothing). Install before SDL starts, which then
// leaves them in place instead of turning the signals into a quit event of its own.
void InstallStopSignals();
// The first stop signal received so far, or 0.
[[nodiscard]] int StopSignal();
// Ends the process as the signal would have: its default action, so the parent sees the
// conventional status (killed by SIGTERM, 128 + 15 in a shell). Call after saving.
[[noreturn]] void ExitForSignal(int signal);

}  // namespace lt
