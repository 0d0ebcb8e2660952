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

struct CaptureStatus {
    CaptureRuntimeState runtime = CaptureRuntimeState::stopped();
    CapturePermissionState permission = CapturePermissionState::notGranted;

    static CaptureStatus initial() { return {}; }
    bool operator==(const CaptureStatus&) const = default;
};

inline size_t qHash(const CaptureStatus& status, size_t seed = 0) {
    return qHashMulti(seed, status.runtime, status.permission);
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
