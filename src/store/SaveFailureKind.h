#pragma once

#include "domain/CaptureStatus.h"

#include <exception>

namespace marrowby {

// What kept the store from accepting a write, as far as the engine tells: a full disk (or
// quota), a store or folder that cannot be written, or anything else (an I/O error, another
// program holding the store, an error of ours).
CaptureSaveFailure saveFailureKind(const std::exception& error);

} // namespace marrowby
