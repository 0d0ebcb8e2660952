/*
 * Builds review sheets through factories, each pairing a kind with its payload type, and derives
 * from each sheet a presentation identifier and a hash. Because the factories fix that pairing,
 * each kind's payload accessor in `identifier` is non-null.
 */
#include "review/model/ReviewSheet.h"

#include "domain/TextFormats.h"

namespace marrowby {

ReviewSheet ReviewSheet::addMissingWork(ManualWorkDraft draft) {
    return ReviewSheet(Kind::addMissingWork, std::move(draft));
}

ReviewSheet ReviewSheet::convertIdleToWork(ManualWorkDraft draft) {
    return ReviewSheet(Kind::convertIdleToWork, std::move(draft));
}

ReviewSheet ReviewSheet::editManualWork(ReviewedWorkItem item) {
    return ReviewSheet(Kind::editManualWork, std::move(item));
}

ReviewSheet ReviewSheet::split(QUuid subjectID) {
    return ReviewSheet(Kind::split, subjectID);
}

ReviewSheet ReviewSheet::rulePreview(QUuid suggestionID, RuleMatch match) {
    return ReviewSheet(Kind::rulePreview, RulePreview{suggestionID, std::move(match)});
}

ReviewSheet ReviewSheet::exportDay(LocalDay day) {
    return ReviewSheet(Kind::exportDay, std::move(day));
}

QString ReviewSheet::identifier() const {
    switch (m_kind) {
    case Kind::addMissingWork:
        return QStringLiteral("add-missing-work");
    case Kind::convertIdleToWork:
        return QStringLiteral("convert-idle");
    case Kind::editManualWork:
        return QStringLiteral("edit-manual-") + uuidText(manualItem()->id());
    case Kind::split:
        return QStringLiteral("split-") + uuidText(*subjectID());
    case Kind::rulePreview:
        return QStringLiteral("rule-preview-") + uuidText(preview()->id);
    case Kind::exportDay:
        // The day's start in Unix seconds keys the export sheet, so each day has its own
        // identifier.
        return QStringLiteral("export-") + doubleText(day()->start.unixSeconds());
    }
    return {};
}

size_t qHash(const ReviewSheet& sheet, size_t seed) {
    // The kind is mixed in first, so sheets of two kinds that carry equal payloads still hash
    // differently.
    seed = qHash(int(sheet.kind()), seed);
    if (const ManualWorkDraft* draft = sheet.draft())
        return qHash(*draft, seed);
    if (const ReviewedWorkItem* item = sheet.manualItem())
        return qHash(*item, seed);
    if (const QUuid* subject = sheet.subjectID())
        return qHash(*subject, seed);
    if (const ReviewSheet::RulePreview* preview = sheet.preview())
        return qHashMulti(seed, preview->id, preview->match);
    // Only an export sheet reaches here, since every other kind's payload was caught above.
    return qHash(*sheet.day(), seed);
}

} // namespace marrowby
