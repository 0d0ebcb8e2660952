#include "settings/model/LaunchAtLogin.h"

#include "app/AssignIfChanged.h"
#include "domain/CaptureText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace marrowby {

namespace {

struct ParsedEntry {
    bool parsed = false;
    QString exec;
    bool hidden = false;
    bool disabled = false;
};

bool isTrue(const QString& value) {
    return value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// Reads the [Desktop Entry] group's keys we care about. A desktop file is data: it is parsed,
// never run.
ParsedEntry parseEntry(const QByteArray& bytes) {
    ParsedEntry entry;
    bool inMainGroup = false;
    bool sawGroup = false;
    for (const QString& rawLine : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            sawGroup = sawGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeDesktopString(line.mid(equals + 1).trimmed());
        if (key == QStringLiteral("Exec"))
            entry.exec = value;
        else if (key == QStringLiteral("Hidden"))
            entry.hidden = isTrue(value);
        else if (key == QStringLiteral("X-GNOME-Autostart-enabled"))
            entry.disabled = !isTrue(value);
    }
    entry.parsed = sawGroup && !entry.exec.isEmpty();
    return entry;
}

} // namespace

QString escapeDesktopString(const QString& value) {
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeDesktopString(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + next; // not a string escape: kept for the Exec rules
    }
    return out;
}

std::optional<QString> desktopExecForProgram(const QString& absolutePath) {
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return std::nullopt;
    QString quoted = QStringLiteral("\"");
    for (QChar c : absolutePath) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

std::optional<QString> desktopExecProgram(const QString& exec) {
    const QString text = exec.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString program;
    const bool quoted = text[0] == QLatin1Char('"');
    qsizetype i = quoted ? 1 : 0;
    for (; i < text.size(); ++i) {
        QChar c = text[i];
        if (quoted && c == QLatin1Char('"'))
            return program;
        if (!quoted && c.isSpace())
            return program;
        if (quoted && c == QLatin1Char('\\') && i + 1 < text.size())
            c = text[++i];
        else if (c == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('%'))
            ++i;
        program += c;
    }
    if (quoted)
        return std::nullopt; // unterminated quote
    return program;
}

XdgAutostartLaunchAtLogin::XdgAutostartLaunchAtLogin(QString autostartDirectory, QString binaryPath)
    : m_directory(std::move(autostartDirectory)), m_binaryPath(std::move(binaryPath)) {}

std::unique_ptr<XdgAutostartLaunchAtLogin> XdgAutostartLaunchAtLogin::forCurrentUser() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<XdgAutostartLaunchAtLogin>(
        QDir(config).filePath(QStringLiteral("autostart")),
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

QString XdgAutostartLaunchAtLogin::entryPath() const {
    return QDir(m_directory).filePath(kFileName);
}

XdgAutostartLaunchAtLogin::Status XdgAutostartLaunchAtLogin::status() const {
    if (!desktopExecForProgram(m_binaryPath))
        return Status::notFound;
    QFile file(entryPath());
    if (!file.exists())
        return Status::notRegistered;
    if (!file.open(QIODevice::ReadOnly))
        return Status::foreign;
    const ParsedEntry entry = parseEntry(file.read(64 * 1024));
    if (!entry.parsed || desktopExecProgram(entry.exec) != m_binaryPath)
        return Status::foreign;
    if (entry.hidden || entry.disabled)
        return Status::disabled;
    return Status::enabled;
}

void XdgAutostartLaunchAtLogin::setEnabled(bool enabled) {
    const Status current = status();
    if (enabled) {
        if (current == Status::enabled)
            return;
        if (current == Status::notFound)
            throw std::runtime_error("the application's own path is unknown");
        if (current == Status::foreign)
            throw std::runtime_error("an autostart entry we did not write is in the way");
        const std::optional<QString> exec = desktopExecForProgram(m_binaryPath);
        if (!QDir().mkpath(m_directory))
            throw std::runtime_error("the autostart folder cannot be created");
        QSaveFile file(entryPath());
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("the autostart entry cannot be written");
        const QString text =
            QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=%1\n"
                           "Exec=%2\n"
                           "Icon=dev.tamberwick.marrowby\n"
                           "X-GNOME-Autostart-enabled=true\n")
                .arg(escapeDesktopString(appDisplayName()), escapeDesktopString(*exec));
        file.write(text.toUtf8());
        if (!file.commit())
            throw std::runtime_error("the autostart entry cannot be written");
        return;
    }
    if (current != Status::enabled)
        return;
    if (!QFile::remove(entryPath()))
        throw std::runtime_error("the autostart entry cannot be removed");
}

LaunchAtLogin::LaunchAtLogin(std::shared_ptr<LaunchAtLoginRegistering> registration,
                             QObject* parent)
    : QObject(parent), m_registration(std::move(registration)),
      m_isEnabled(m_registration->isEnabled()) {}

QString LaunchAtLogin::problemText() {
    return appDisplayName() + QStringLiteral(" could not change this. ") +
           QStringLiteral("You can add it in your desktop's autostart settings.");
}

void LaunchAtLogin::setEnabled(bool enabled) {
    std::optional<QString> problem;
    try {
        m_registration->setEnabled(enabled);
    } catch (const std::exception&) {
        problem = problemText();
    }
    assignIfChanged(this, m_problemMessage, std::move(problem),
                    &LaunchAtLogin::problemMessageChanged);
    refresh();
}

void LaunchAtLogin::refresh() {
    assignIfChanged(this, m_isEnabled, m_registration->isEnabled(),
                    &LaunchAtLogin::isEnabledChanged);
}

} // namespace marrowby
