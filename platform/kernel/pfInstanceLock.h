#pragma once

enum class pfInstanceLockResult { acquired, heldElsewhere, unavailable };

// Takes the per-user single-instance lock of the given name and keeps it until the process
// ends; the kernel releases it when the process dies, however it dies. The lock file lives in
// the first of these folders where it can be made: the user's runtime folder
// ($XDG_RUNTIME_DIR), the user's application-data folder, or "<name>-<user id>" under the
// system's temporary folder ($TMPDIR, else /tmp); each only when it is owned by the user and no
// one else can write to it.
// unavailable: no lock could be made anywhere; the caller decides whether to run.
pfInstanceLockResult pfAcquireInstanceLock(const char* name);
