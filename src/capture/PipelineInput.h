#pragma once

#include "capture/BrowserDomainReading.h"
#include "capture/CaptureWriterBarrier.h"
#include "capture/FrontmostApplicationSnapshot.h"
#include "capture/OneShot.h"
#include "capture/SystemBoundary.h"
#include "domain/CaptureStatus.h"
#include "domain/LocalDay.h"

#include <optional>
#include <variant>

namespace marrowby {

// One element of the capture coordinator's input queue.
struct PipelineInput {
    struct Frontmost {
        FrontmostApplicationSnapshot snapshot;
    };
    struct Boundary {
        SystemBoundary boundary;
    };
    struct IdleSample {
        double idleSeconds = 0;
        double awakeSeconds = 0;
        Instant at;
    };
    struct Pause {
        std::optional<Instant> until; // absent: until the user resumes
        double duration = 0;          // the chosen length in seconds
        Instant at;
    };
    struct Resume {
        Instant at;
    };
    struct PermissionChanged {
        CapturePermissionState state = CapturePermissionState::notGranted;
    };
    struct CalendarContextChanged {
        CalendarContext context;
    };
    struct BrowserDomain {
        BrowserDomainReading reading;
        QString browserBundleIdentifier;
        Instant at;
    };
    struct ResolveForDeletion {
        OneShot<CaptureWriterBarrierOutcome> continuation;
    };
    struct ReleaseAfterDeletion {
        OneShot<Nothing> continuation;
    };
    // Answered as soon as it is handled: every input queued before it has been handled then.
    struct CoordinationPoint {
        OneShot<Nothing> continuation;
    };

    std::variant<Frontmost, Boundary, IdleSample, Pause, Resume, PermissionChanged,
                 CalendarContextChanged, BrowserDomain, ResolveForDeletion, ReleaseAfterDeletion,
                 CoordinationPoint>
        value;
};

} // namespace marrowby
