#pragma once

#include "domain/Instant.h"
#include "domain/RawEnum.h"

#include <optional>

namespace marrowby {

struct CaptureRuntimeState {
    enum class Kind { active, paused, stopped };
    Kind kind = Kind::stopped;
    std::optional<Instant> until; // only for `paused`; absent means until the user resumes

    static CaptureRuntimeState active() { return {Kind::active, std::nullopt}; }
    static CaptureRuntimeState paused(std::optional<Instant> until) {
        return {Kind::paused, until};
    }
    static CaptureRuntimeState stopped() { return {Kind::stopped, std::nullopt}; }
    bool operator==(const CaptureRuntimeState&) const = default;
};

inline size_t qHash(const CaptureRuntimeState& state, size_t seed = 0) {
    seed = qHash(int(state.kind), seed);
    return state.kind == CaptureRuntimeState::Kind::paused ? qHashOptional(state.until, seed)
                                                           : seed;
}

enum class CapturePermissionState { notGranted, awaitingUserAction, granted, revoked };
MARROWBY_RAW_TEXTS(CapturePermissionState, "notGranted", "awaitingUserAction", "granted", "revoked")

// Why the store did not accept the last save of captured segments: the disk (or the user's
// quota) is full, the store or its folder cannot be written, or anything else.
enum class CaptureSaveFailure { diskFull, readOnly, other };

inline size_t qHash(CaptureSaveFailure failure, size_t seed = 0) {
    return qHash(int(failure), seed);
}

struct CaptureStatus {
    CaptureRuntimeState runtime = CaptureRuntimeState::stopped();
    CapturePermissionState permission = CapturePermissionState::notGranted;
    // Present while saves fail: recording is held in memory until the store accepts it again.
    std::optional<CaptureSaveFailure> saveFailure = std::nullopt;

    static CaptureStatus initial() { return {}; }
    bool operator==(const CaptureStatus&) const = default;
};

inline size_t qHash(const CaptureStatus& status, size_t seed = 0) {
    seed = qHashMulti(seed, status.runtime, status.permission);
    return qHashOptional(status.saveFailure, seed);
}

struct CaptureShutdownOutcome {
    enum class Kind { notRunning, persisted, incomplete };
    Kind kind = Kind::notRunning;
    long unsavedSegmentCount = 0; // only for `incomplete`

    static CaptureShutdownOutcome notRunning() { return {Kind::notRunning, 0}; }
    static CaptureShutdownOutcome persisted() { return {Kind::persisted, 0}; }
    static CaptureShutdownOutcome incomplete(long count) { return {Kind::incomplete, count}; }
    bool operator==(const CaptureShutdownOutcome&) const = default;
};

inline size_t qHash(const CaptureShutdownOutcome& outcome, size_t seed = 0) {
    seed = qHash(int(outcome.kind), seed);
    return outcome.kind == CaptureShutdownOutcome::Kind::incomplete
               ? qHash(outcome.unsavedSegmentCount, seed)
               : seed;
}

} // namespace marrowby
