#pragma once

#include <atomic>

// Failure injection for the audio start-up paths that a working machine never takes. Each
// counter makes that many following calls fail (see pfTestHooks::consumeFailure); tests set
// them, nothing else does.
namespace pfAudioTestHooks {

inline std::atomic<int> engineCreationFailures{0};
inline std::atomic<int> deviceOpenFailures{0};
inline std::atomic<int> deviceDetailsFailures{0};
inline std::atomic<int> reverbCreationFailures{0};

}  // namespace pfAudioTestHooks
