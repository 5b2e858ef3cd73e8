#pragma once
// Guard around decoders that may fault on damaged data.
//
//   if (sigsetjmp(*start_safe_execution(), 1) == 0) {
//       ... fragile decoding, holding no resources that need unwinding ...
//   } else {
//       ... the decoder faulted: failure path ...
//   }
//   stop_safe_execution();
//
// Each thread has its own stack of guards. SIGSEGV and SIGBUS jump back to
// the innermost guard of the faulting thread (restoring the signal mask); a
// fault on a thread without a guard goes to the handler that was there before.
// The handlers are installed only while some thread has a guard. The jump
// skips destructors, so guarded code must not own C++ resources.

#include <csetjmp>

sigjmp_buf* start_safe_execution();
void stop_safe_execution();
// Guards open on the calling thread.
int safe_execution_depth();
// True while our handlers are installed.
bool safe_execution_handlers_installed();
