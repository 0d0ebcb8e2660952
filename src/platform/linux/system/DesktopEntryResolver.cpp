#include "platform/linux/system/DesktopEntryResolver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace marrowby {

namespace {

constexpr qint64 kMaximumDesktopFileSize = 1024 * 1024;

// Desktop-entry string escapes; anything else after a backslash is kept as written.
QString unescaped(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result.append(u' ');
            break;
        case 'n':
            result.append(u'\n');
            break;
        case 't':
            result.append(u'\t');
            break;
        case 'r':
            result.append(u'\r');
            break;
        case '\\':
            result.append(u'\\');
            break;
        default:
            result.append(u'\\');
            result.append(next);
        }
    }
    return result;
}

QString trimmed(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

} // namespace

DesktopEntryResolver::DesktopEntryResolver(QLocale locale)
    : DesktopEntryResolver(standardDataDirectories(), std::move(locale)) {}

DesktopEntryResolver::DesktopEntryResolver(QStringList dataDirectories, QLocale locale)
    : m_dataDirectories(std::move(dataDirectories)), m_locale(std::move(locale)),
      m_index(scan(m_dataDirectories, m_locale)) {}

QStringList DesktopEntryResolver::standardDataDirectories() {
    QStringList directories;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    directories.append(home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (!directories.contains(dir))
            directories.append(dir);
    }
    return directories;
}

void DesktopEntryResolver::reload() {
    Index index = scan(m_dataDirectories, m_locale);
    QWriteLocker locker(&m_lock);
    m_index = std::move(index);
}

QString DesktopEntryResolver::desktopFileId(const QString& relativePath) {
    QString id = relativePath;
    if (id.endsWith(QStringLiteral(".desktop")))
        id.chop(8);
    id.replace(u'/', u'-');
    return id;
}

std::optional<DesktopEntry> DesktopEntryResolver::parse(const QByteArray& contents,
                                                        const QString& id, const QLocale& locale) {
    // Name[ll_CC], then Name[ll], then Name, as the desktop-entry format orders them.
    const QString localeName = locale.name();
    const QString language = localeName.section(u'_', 0, 0);
    const QString nameKeys[] = {QStringLiteral("Name[%1]").arg(localeName),
                                QStringLiteral("Name[%1]").arg(language), QStringLiteral("Name")};
    QHash<QString, QString> values;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    const QString text = QString::fromUtf8(contents);
    for (QStringView rawLine : QStringView(text).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Only the first [Desktop Entry] group describes the application; actions and
            // other groups follow it and are not read.
            if (sawMainGroup && inMainGroup)
                break;
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        if (values.contains(key))
            continue; // the first occurrence of a key counts
        values.insert(key, unescaped(line.mid(equals + 1).trimmed().toString()));
    }
    if (!sawMainGroup)
        return std::nullopt;
    if (values.value(QStringLiteral("Type")) != QStringLiteral("Application"))
        return std::nullopt;
    if (values.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return std::nullopt;
    DesktopEntry entry;
    entry.id = id;
    for (const QString& key : nameKeys) {
        const QString name = values.value(key);
        if (!name.trimmed().isEmpty()) {
            entry.name = name;
            break;
        }
    }
    if (entry.name.isEmpty())
        return std::nullopt;
    entry.startupWMClass = values.value(QStringLiteral("StartupWMClass")).trimmed();
    entry.icon = values.value(QStringLiteral("Icon")).trimmed();
    entry.noDisplay = values.value(QStringLiteral("NoDisplay")) == QStringLiteral("true");
    return entry;
}

DesktopEntryResolver::Index DesktopEntryResolver::scan(const QStringList& dataDirectories,
                                                       const QLocale& locale) {
    Index index;
    QSet<QString> seenIds; // an id found earlier (even hidden or broken) shadows later ones
    for (const QString& dataDirectory : dataDirectories) {
        const QDir applications(dataDirectory + QStringLiteral("/applications"));
        if (!applications.exists())
            continue;
        QStringList paths;
        QDirIterator it(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        for (const QString& path : paths) {
            const QString id = desktopFileId(applications.relativeFilePath(path));
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);
            QFile file(path);
            if (file.size() > kMaximumDesktopFileSize || !file.open(QIODevice::ReadOnly))
                continue;
            if (auto entry = parse(file.read(kMaximumDesktopFileSize), id, locale))
                index.byId.insert(id, std::move(*entry));
        }
    }

    // Several entries may claim one window class; visible entries win, then the smaller id.
    QList<DesktopEntry> ordered = index.byId.values();
    std::sort(ordered.begin(), ordered.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
        return std::pair(a.noDisplay, a.id) < std::pair(b.noDisplay, b.id);
    });
    // insert() keeps the last value, so go from the least to the most preferred entry.
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it) {
        if (!it->startupWMClass.isEmpty())
            index.idByStartupWMClass.insert(it->startupWMClass, it->id);
        index.idByFoldedId.insert(it->id.toCaseFolded(), it->id);
        index.idByFoldedLastComponent.insert(it->id.section(u'.', -1).toCaseFolded(), it->id);
    }
    return index;
}

std::optional<QString> DesktopEntryResolver::idForWindowClass(const QString& windowClass) const {
    if (windowClass.isEmpty())
        return std::nullopt;
    if (auto it = m_index.idByStartupWMClass.constFind(windowClass);
        it != m_index.idByStartupWMClass.cend())
        return *it;
    return std::nullopt;
}

ResolvedApplication DesktopEntryResolver::resolve(const WindowApplicationHints& hints) const {
    QReadLocker locker(&m_lock);
    auto resolved = [&](const QString& id) {
        const auto it = m_index.byId.constFind(id);
        return ResolvedApplication{id, it == m_index.byId.cend() ? std::nullopt
                                                                 : std::optional(it->name)};
    };

    if (const QString gtk = trimmed(hints.gtkApplicationId); !gtk.isEmpty())
        return resolved(gtk);
    if (QString kde = trimmed(hints.kdeDesktopFile); !kde.isEmpty()) {
        // Either an id or a path to the desktop file.
        kde = kde.section(u'/', -1);
        if (kde.endsWith(QStringLiteral(".desktop")))
            kde.chop(8);
        if (!kde.isEmpty())
            return resolved(kde);
    }

    // An app id that names a desktop entry is its id; otherwise it is matched as a window
    // class is (XWayland windows on wlroots carry their class as app id).
    const QString appId = trimmed(hints.waylandAppId);
    if (!appId.isEmpty() && m_index.byId.contains(appId))
        return resolved(appId);
    const QString windowClass =
        hints.wmClassClass.trimmed().isEmpty() ? appId : hints.wmClassClass.trimmed();
    const QString instance = hints.wmClassInstance.trimmed();
    for (const QString& candidate : {windowClass, instance}) {
        if (auto id = idForWindowClass(candidate))
            return resolved(*id);
    }
    for (const auto* byName : {&m_index.idByFoldedId, &m_index.idByFoldedLastComponent}) {
        for (const QString& candidate : {windowClass, instance}) {
            if (candidate.isEmpty())
                continue;
            if (auto it = byName->constFind(candidate.toCaseFolded()); it != byName->cend())
                return resolved(*it);
        }
    }
    if (!windowClass.isEmpty())
        return {windowClass, std::nullopt};
    if (!instance.isEmpty())
        return {instance, std::nullopt};
    return {};
}

std::optional<DesktopEntry> DesktopEntryResolver::entry(const QString& id) const {
    QReadLocker locker(&m_lock);
    const auto it = m_index.byId.constFind(id);
    if (it == m_index.byId.cend())
        return std::nullopt;
    return *it;
}

QList<DesktopEntry> DesktopEntryResolver::applications() const {
    QReadLocker locker(&m_lock);
    QList<DesktopEntry> entries;
    for (const DesktopEntry& entry : m_index.byId) {
        if (!entry.noDisplay)
            entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const DesktopEntry& a, const DesktopEntry& b) { return a.id < b.id; });
    return entries;
}

} // namespace marrowby
