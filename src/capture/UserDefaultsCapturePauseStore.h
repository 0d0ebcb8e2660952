#pragma once

#include "capture/CapturePauseStoring.h"
#include "domain/PreferenceStoring.h"

#include <QString>

namespace marrowby {

// The pause kept in the user defaults under three keys that are written or removed together.
class UserDefaultsCapturePauseStore final : public CapturePauseStoring {
public:
    static inline const QString kindKey = QStringLiteral("brevantile.capture.pauseKind");
    static inline const QString deadlineKey = QStringLiteral("brevantile.capture.pauseDeadline");
    static inline const QString lengthKey = QStringLiteral("brevantile.capture.pauseLength");

    explicit UserDefaultsCapturePauseStore(PreferenceStoring& defaults) : m_defaults(defaults) {}

    std::optional<CapturePause> load() const override;
    void save(const std::optional<CapturePause>& pause) override;

private:
    PreferenceStoring& m_defaults;
};

} // namespace marrowby
