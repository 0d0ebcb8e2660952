#pragma once

// A portable fingerprint of what a benchmark computed, so a faster version can be checked to
// give exactly the same segments, blocks and readings. Header-only, like BenchData.h.

#include "domain/ActivitySegment.h"
#include "domain/BriefActivity.h"
#include "domain/TextFormats.h"
#include "domain/WorkBlock.h"
#include "review/engine/ReviewedDayReading.h"

#include <QCryptographicHash>
#include <QSet>
#include <algorithm>
#include <bit>

namespace marrowby::bench {

// Feeds values as text, one field after another, into SHA-256.
class Digest {
public:
    Digest& operator<<(const QString& text) {
        const QByteArray bytes = text.toUtf8();
        m_hash.addData(QByteArray::number(bytes.size()) + ':' + bytes + '|');
        return *this;
    }
    Digest& operator<<(const char* text) { return *this << QString::fromUtf8(text); }
    Digest& operator<<(const QUuid& id) { return *this << uuidText(id); }
    Digest& operator<<(double value) {
        return *this << QString::number(std::bit_cast<quint64>(value), 16);
    }
    Digest& operator<<(Instant instant) { return *this << instant.secondsSinceReferenceDate; }
    Digest& operator<<(qint64 value) { return *this << QString::number(value); }
    Digest& operator<<(int value) { return *this << QString::number(value); }
    Digest& operator<<(bool value) { return *this << (value ? "1" : "0"); }
    Digest& operator<<(const Decimal& value) { return *this << value.plainText(); }
    template <typename T> Digest& operator<<(const std::optional<T>& value) {
        if (!value)
            return *this << "absent";
        return *this << "present" << *value;
    }
    template <typename T> Digest& operator<<(const QList<T>& values) {
        *this << qint64(values.size());
        for (const T& value : values)
            *this << value;
        return *this;
    }
    Digest& operator<<(const QSet<QUuid>& ids) {
        QList<QUuid> sorted(ids.begin(), ids.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
        return *this << sorted;
    }
    Digest& operator<<(const ApplicationIdentity& application) {
        return *this << application.bundleIdentifier << application.displayName;
    }
    Digest& operator<<(const BrowserDomain& domain) { return *this << domain.host(); }
    Digest& operator<<(const AttributionAssignment& assignment) {
        return *this << assignment.clientID << assignment.projectID << assignment.isBillable;
    }
    Digest& operator<<(const AttributionEvaluation& evaluation) {
        return *this << evaluation.assignment << evaluation.winningRuleID
                     << evaluation.supportingRuleIDs << evaluation.conflictingRuleIDs;
    }
    Digest& operator<<(const SegmentReview& review) {
        return *this << review.assignment << review.isIgnored << review.isConfirmed;
    }
    Digest& operator<<(const ActivitySegment& segment) {
        *this << segment.id << segment.start << segment.end << rawValue(segment.kind)
              << segment.application << int(segment.context.kind) << segment.context.text
              << segment.browserDomain << rawValue(segment.evidence) << rawValue(segment.origin)
              << segment.timeZone.identifier << segment.timeZone.secondsFromGMT;
        if (segment.gapReason)
            *this << rawValue(*segment.gapReason);
        return *this;
    }
    Digest& operator<<(const WorkBlockSegment& piece) {
        return *this << piece.segment << piece.sourceSegmentID << piece.evaluation << piece.review;
    }
    Digest& operator<<(const WorkBlock& block) {
        return *this << block.id << block.start << block.end << block.lineage << block.application
                     << block.attribution << block.review << block.reducedContextSegmentCount;
    }
    Digest& operator<<(const BriefActivity& activity) {
        return *this << activity.id << activity.start << activity.end;
    }
    Digest& operator<<(const ReviewedDayLine& line) {
        return *this << line.clientID << line.projectID << line.clientName << line.projectName
                     << line.billedSeconds << line.trackedSeconds << line.isBillable
                     << line.isReviewed << line.amount;
    }
    Digest& operator<<(const ReviewedWorkItem& item) {
        return *this << item.id() << item.start() << item.end() << item.assignment()
                     << rawValue(item.disposition());
    }
    Digest& operator<<(const ReviewedDayReading& reading) {
        return *this << reading.day.id() << reading.revision.value << reading.isReady
                     << reading.items << reading.lines << reading.notReadyReason;
    }

    // The first 16 hexadecimal digits of the digest so far.
    QString text() const { return QString::fromLatin1(m_hash.result().toHex().left(16)); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

} // namespace marrowby::bench
