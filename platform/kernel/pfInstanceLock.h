#pragma once

enum class pfInstanceLockResult { acquired, heldElsewhere, unavailable };

// Takes the per-user single-instance lock of the given name and keeps it until the process
// ends; the kernel releases it when the process dies, however it dies. The lock file lives in
// the user's runtime folder ($XDG_RUNTIME_DIR when it is private to the user) or else in the
// user's application-data folder, never in a folder other users can write to.
// unavailable: no lock could be made (no private folder); the caller decides whether to run.
pfInstanceLockResult pfAcquireInstanceLock(const char* name);
