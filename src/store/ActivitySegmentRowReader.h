#pragma once

#include "domain/ActivitySegment.h"
#include "store/RepeatedTexts.h"

#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace marrowby {

// Reads stored segments straight from a query's rows, checking each row as it goes. A row holds
// the ActivitySegmentEntity columns in declaration order from column 0, then the joined
// SegmentBrowserDomainEntity columns from `domainColumn` (NULL without a domain). Meant for
// reads of many rows: each column's repeated texts and raw values are recognised once and
// shared by the rows.
class ActivitySegmentRowReader {
public:
    explicit ActivitySegmentRowReader(int domainColumn);

    // Reads the current row of `statement` into `segment`, a default one. Throws
    // PersistenceError at the first check that fails, the domain's first.
    void read(sqlite3_stmt* statement, ActivitySegment& segment);

private:
    // A raw-value column: the latest cell's bytes and what they were recognised as.
    template <typename Value> class RawColumn {
    public:
        using Recognise = std::optional<Value> (*)(QStringView);
        explicit RawColumn(Recognise recognise) : m_recognise(recognise) {}
        std::optional<Value> value(std::string_view bytes);

    private:
        Recognise m_recognise;
        bool m_known = false;
        std::string m_bytes;
        std::optional<Value> m_value;
    };

    int m_domainColumn;
    RawColumn<ActivityKind> m_kinds;
    RawColumn<GapReason> m_gapReasons;
    RawColumn<FocusedContext::Kind> m_contextKinds;
    RawColumn<ContextEvidence> m_evidence;
    RawColumn<SegmentOrigin> m_origins;
    RepeatedTexts m_bundleIdentifiers;
    RepeatedTexts m_applicationNames;
    RepeatedTexts m_titles;
    RepeatedTexts m_zones;
};

} // namespace marrowby
