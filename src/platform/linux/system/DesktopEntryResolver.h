#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <optional>

namespace marrowby {

// One application's desktop entry, as far as identity and naming need it.
struct DesktopEntry {
    // The desktop-file id: the path below "applications/" with "/" turned into "-", without
    // ".desktop" (e.g. "org.gnome.TextEditor").
    QString id;
    // The entry's Name, localized for the resolver's locale when the entry offers it.
    QString name;
    QString startupWMClass;
    // The Icon key as written: an icon-theme name or an absolute file path.
    QString icon;
    bool noDisplay = false;

    bool operator==(const DesktopEntry&) const = default;
};

// What a top-level window says about the application that owns it.
struct WindowApplicationHints {
    std::optional<QString> gtkApplicationId; // _GTK_APPLICATION_ID
    std::optional<QString> kdeDesktopFile;   // _KDE_NET_WM_DESKTOP_FILE
    QString wmClassInstance;                 // WM_CLASS, first part
    QString wmClassClass;                    // WM_CLASS, second part
    // A Wayland app id: meant to be the desktop-file id, but often only a class-like name.
    std::optional<QString> waylandAppId;

    bool operator==(const WindowApplicationHints&) const = default;
};

// The application identifier and its display name, before capture cleans them.
struct ResolvedApplication {
    std::optional<QString> bundleIdentifier;
    std::optional<QString> displayName;

    bool operator==(const ResolvedApplication&) const = default;
};

// Turns window hints into the application identifier and display name that capture records,
// and lists the installed applications for the choosers. One resolver serves capture, the
// excluded applications and the rule application chooser, so their keys always agree.
//
// Desktop files are untrusted text: they are only read as key-value lines (never executed,
// never expanded), files over 1 MiB are skipped, and only the keys named here are used.
class DesktopEntryResolver {
public:
    // Scans the applications folders of XDG_DATA_HOME and XDG_DATA_DIRS, in precedence order.
    explicit DesktopEntryResolver(QLocale locale = QLocale());
    // Scans "<dir>/applications" for each given data directory, the first taking precedence.
    DesktopEntryResolver(QStringList dataDirectories, QLocale locale = QLocale());

    // The XDG data directories in precedence order (XDG_DATA_HOME first).
    static QStringList standardDataDirectories();

    // Reads the data directories again (after applications were installed or removed).
    void reload();

    // The identifier: the desktop-file id from the GTK application id or the KDE desktop
    // file; else the Wayland app id when an entry has it as its id; else the id of the entry
    // whose StartupWMClass or id matches WM_CLASS (or the app id, matched the same way); else
    // the WM_CLASS class, or the app id. The display name is the matching entry's Name; absent
    // without an entry.
    ResolvedApplication resolve(const WindowApplicationHints& hints) const;

    std::optional<DesktopEntry> entry(const QString& id) const;
    // Every visible application entry, ordered by id.
    QList<DesktopEntry> applications() const;

    // Reads one desktop file's contents; nothing when it is not a usable application entry
    // (no [Desktop Entry] group, not of type Application, hidden, or without a Name).
    static std::optional<DesktopEntry> parse(const QByteArray& contents, const QString& id,
                                             const QLocale& locale);
    // The id a desktop file at `relativePath` below "applications/" has.
    static QString desktopFileId(const QString& relativePath);

private:
    struct Index {
        QHash<QString, DesktopEntry> byId;
        QHash<QString, QString> idByStartupWMClass;
        QHash<QString, QString> idByFoldedId;
        QHash<QString, QString> idByFoldedLastComponent;
    };
    static Index scan(const QStringList& dataDirectories, const QLocale& locale);
    std::optional<QString> idForWindowClass(const QString& windowClass) const;

    QStringList m_dataDirectories;
    QLocale m_locale;
    mutable QReadWriteLock m_lock;
    Index m_index;
};

} // namespace marrowby
