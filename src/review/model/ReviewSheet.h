#pragma once

#include "domain/LocalDay.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/RuleMatch.h"
#include "review/model/ManualWorkDraft.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace marrowby {

// The sheet shown over the review window, with what it edits. Two sheets are equal only with
// equal payloads; the review screen presents a sheet keyed by its `identifier`, so a sheet
// with another identifier replaces the one shown.
class ReviewSheet {
public:
    enum class Kind {
        addMissingWork,
        convertIdleToWork,
        editManualWork,
        split,
        rulePreview,
        exportDay
    };

    struct RulePreview {
        QUuid id; // the rule suggestion's
        RuleMatch match;
        bool operator==(const RulePreview&) const = default;
    };

    static ReviewSheet addMissingWork(ManualWorkDraft draft);
    static ReviewSheet convertIdleToWork(ManualWorkDraft draft);
    static ReviewSheet editManualWork(ReviewedWorkItem item);
    static ReviewSheet split(QUuid subjectID);
    static ReviewSheet rulePreview(QUuid suggestionID, RuleMatch match);
    static ReviewSheet exportDay(LocalDay day);

    Kind kind() const { return m_kind; }
    // The payload of the matching kind; null for the other kinds.
    const ManualWorkDraft* draft() const { return std::get_if<ManualWorkDraft>(&m_payload); }
    const ReviewedWorkItem* manualItem() const { return std::get_if<ReviewedWorkItem>(&m_payload); }
    const QUuid* subjectID() const { return std::get_if<QUuid>(&m_payload); }
    const RulePreview* preview() const { return std::get_if<RulePreview>(&m_payload); }
    const LocalDay* day() const { return std::get_if<LocalDay>(&m_payload); }

    // "add-missing-work", "convert-idle", "edit-manual-<item>", "split-<subject>",
    // "rule-preview-<suggestion>" (identifiers as upper-case UUID text) or "export-<seconds of
    // the day's start since 1970>" in shortest round-trip form ("export-0.0").
    QString identifier() const;

    bool operator==(const ReviewSheet&) const = default;

private:
    using Payload = std::variant<ManualWorkDraft, ReviewedWorkItem, QUuid, RulePreview, LocalDay>;
    ReviewSheet(Kind kind, Payload payload) : m_kind(kind), m_payload(std::move(payload)) {}
    Kind m_kind;
    Payload m_payload;
};

size_t qHash(const ReviewSheet& sheet, size_t seed = 0);

// How a sheet's save ended. A refusal is the sheet's to show: the sheet is modal, so anything
// shown behind it would go unseen.
struct ReviewSheetSave {
    bool isStored = false;          // the sheet may close
    std::optional<QString> refusal; // the model's sentence; none when it did not start
    bool operator==(const ReviewSheetSave&) const = default;
};

} // namespace marrowby
