#pragma once

#include <QString>
#include <exception>

namespace marrowby {

// The sentence a settings pane shows for a failure: the error's own sentence when it carries
// one (a store error, a data export problem), otherwise `fallback`.
QString settingsProblemText(const std::exception_ptr& error, const QString& fallback);

} // namespace marrowby
