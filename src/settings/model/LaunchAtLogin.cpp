/*
 * Registers the application to start at login by writing an XDG autostart desktop entry, and reads
 * such an entry back to tell whether it is ours, another copy's, disabled or someone else's. The
 * free functions form a round trip: desktopExecForProgram quotes a program path into an Exec
 * value, escapeDesktopString writes it into the file, and parseEntry, unescapeDesktopString and
 * desktopExecProgram recover the path so status can compare it with the running binary.
 * XdgAutostartLaunchAtLogin::setEnabled acts only on what status reports. LaunchAtLogin turns
 * thrown errors into a problem sentence and re-reads the registration after each change.
 */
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

// parsed is true only when a [Desktop Entry] group was seen and gave a non-empty Exec; hidden and
// disabled start false, so an entry without those keys counts as enabled.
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
            // Each group header switches reading on or off, so keys are taken only up to the next
            // header, and a later [Desktop Entry] header turns reading on again; a repeated key
            // keeps its last value.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            sawGroup = sawGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines with no "=" and lines that start with "=", which would have an
        // empty key.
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

// Every backslash is doubled, so unescapeDesktopString gives back the exact text; spaces are left
// as they are, which the reader accepts.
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
        // The escape takes two characters; a pair other than the five known ones, such as
        // backslash and quote, stays whole so desktopExecArguments can undo the Exec quoting
        // later.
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

namespace {

// One Exec argument in double quotes: ", `, $ and \ escaped, % doubled. Nothing for text that
// cannot stand in an entry (control characters).
std::optional<QString> quotedExecArgument(const QString& value) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : value) {
        // A control character rejects the whole path, so desktopExecForProgram returns nothing and
        // status reports notFound.
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // Example: /opt/a%b c becomes "/opt/a%%b c", quotes included; the space needs no escape
        // inside the quotes.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// GLib checks that an entry's program exists before it runs anything, taking the program from
// Exec as it stands, "%%" included; so a path with a "%" never loads there although it follows
// the Desktop Entry rules. Such a path is handed to the system shell as its $0, which the fixed
// script runs: the path is an argument, never part of the script.
const QString kLauncherShell = QStringLiteral("/bin/sh");
const QString kLauncherScript = QStringLiteral("exec \"$0\"");

} // namespace

std::optional<QString> desktopExecForProgram(const QString& absolutePath) {
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return std::nullopt;
    const std::optional<QString> program = quotedExecArgument(absolutePath);
    if (!program)
        return std::nullopt;
    // A path without "%" is used as the quoted program alone, so /usr/bin/app gives
    // "/usr/bin/app".
    if (!absolutePath.contains(QLatin1Char('%')))
        return program;
    // The launcher script is quoted by the same rules, so it parses back to exactly
    // kLauncherScript, which desktopExecProgram checks before returning the path from the fourth
    // argument.
    return kLauncherShell + QStringLiteral(" -c ") + *quotedExecArgument(kLauncherScript) +
           QLatin1Char(' ') + *program;
}

std::optional<QStringList> desktopExecArguments(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    // Arguments are split on spaces outside quotes; a closing quote does not end an argument, so
    // a"b c"d parses as the single argument ab cd.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
                continue;
            }
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                const QChar next = exec[i + 1];
                if (next == QLatin1Char('"') || next == QLatin1Char('`') ||
                    next == QLatin1Char('$') || next == QLatin1Char('\\')) {
                    c = next;
                    ++i;
                }
            }
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
            continue;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArgument = true;
            continue;
        }
        // "%%" becomes one "%", inside quotes or not, undoing the doubling done by
        // quotedExecArgument; a lone "%" is kept.
        if (c == QLatin1Char('%') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('%'))
            ++i;
        current += c;
        inArgument = true;
    }
    // An unterminated quote, or an Exec with no argument at all, gives nothing; status then judges
    // the entry foreign.
    if (quoted)
        return std::nullopt; // unterminated quote
    if (inArgument)
        arguments.append(current);
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}

std::optional<QString> desktopExecProgram(const QString& exec) {
    const std::optional<QStringList> arguments = desktopExecArguments(exec.trimmed());
    if (!arguments)
        return std::nullopt;
    // Only the exact four-argument launcher form is unwrapped; any other Exec names its program by
    // its first argument, and later arguments are ignored.
    if (arguments->size() == 4 && arguments->at(0) == kLauncherShell &&
        arguments->at(1) == QStringLiteral("-c") && arguments->at(2) == kLauncherScript)
        return arguments->at(3);
    return arguments->first();
}

std::optional<QString> buildFolderOfProgram(const QString& programPath) {
    if (programPath.isEmpty() || !QDir::isAbsolutePath(programPath))
        return std::nullopt;
    // A build keeps its cache at the top of its folder, and the program there or below it
    // (never in an installation's prefix).
    QDir folder = QFileInfo(programPath).dir();
    do {
        if (QFileInfo::exists(folder.filePath(QStringLiteral("CMakeCache.txt"))))
            return folder.path();
    } while (folder.cdUp());
    return std::nullopt;
}

std::optional<QString> XdgAutostartLaunchAtLogin::entryText(const QString& programPath) {
    const std::optional<QString> exec = desktopExecForProgram(programPath);
    if (!exec)
        return std::nullopt;
    // status recognises another copy's entry by comparing a file with this text for that copy's
    // path, so the text must stay byte for byte what earlier runs wrote.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Icon=dev.tamberwick.marrowby\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(escapeDesktopString(appDisplayName()), escapeDesktopString(*exec));
}

XdgAutostartLaunchAtLogin::XdgAutostartLaunchAtLogin(QString autostartDirectory, QString binaryPath)
    : m_directory(std::move(autostartDirectory)), m_binaryPath(std::move(binaryPath)) {}

std::unique_ptr<XdgAutostartLaunchAtLogin> XdgAutostartLaunchAtLogin::forCurrentUser() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // status compares Exec with the canonical path, links resolved; canonicalFilePath is empty
    // when the file cannot be resolved, and status then reports notFound.
    return std::make_unique<XdgAutostartLaunchAtLogin>(
        QDir(config).filePath(QStringLiteral("autostart")),
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

std::optional<QString> XdgAutostartLaunchAtLogin::buildFolder() const {
    return buildFolderOfProgram(m_binaryPath);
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
    // An entry that exists but cannot be read is not ours to touch, so it counts as foreign, as
    // does one without a [Desktop Entry] group or an Exec.
    if (!file.open(QIODevice::ReadOnly))
        return Status::foreign;
    // At most 64 KiB is read: a longer file is judged by its start, and the otherCopy check
    // compares only those bytes.
    const QByteArray bytes = file.read(64 * 1024);
    const ParsedEntry entry = parseEntry(bytes);
    if (!entry.parsed)
        return Status::foreign;
    const std::optional<QString> program = desktopExecProgram(entry.exec);
    if (program != m_binaryPath) {
        // Byte for byte what a copy of ours writes: a build run before the install, or an
        // installation since moved. An entry anyone has edited is no longer ours to replace.
        if (program && entryText(*program) == QString::fromUtf8(bytes))
            return Status::otherCopy;
        return Status::foreign;
    }
    // Our own entry, hidden or switched off by its GNOME key, reports disabled; setEnabled(true)
    // then writes a fresh enabled entry over it.
    if (entry.hidden || entry.disabled)
        return Status::disabled;
    return Status::enabled;
}

void XdgAutostartLaunchAtLogin::setEnabled(bool enabled) {
    // Each change starts from status: enabling writes over notRegistered, disabled and otherCopy
    // entries and refuses foreign ones, while disabling removes only an entry reported enabled and
    // leaves any other in place.
    const Status current = status();
    if (enabled) {
        if (current == Status::enabled)
            return;
        if (current == Status::notFound)
            throw std::runtime_error("the application's own path is unknown");
        if (current == Status::foreign)
            throw std::runtime_error("an autostart entry we did not write is in the way");
        // Built before any folder is touched; status has already ruled out notFound, and entryText
        // fails only in that case.
        const std::optional<QString> text = entryText(m_binaryPath);
        if (!QDir().mkpath(m_directory))
            throw std::runtime_error("the autostart folder cannot be created");
        // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
        // write leaves any earlier entry as it was.
        QSaveFile file(entryPath());
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("the autostart entry cannot be written");
        file.write(text->toUtf8());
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
      m_isEnabled(m_registration->isEnabled()) {
    // The build-folder note is fixed at construction; when the registration reports no build
    // folder, no note is set.
    if (const std::optional<QString> folder = m_registration->buildFolder())
        m_buildFolderNote = buildFolderNoteText(*folder);
}

QString LaunchAtLogin::problemText() {
    return appDisplayName() + QStringLiteral(" could not change this. ") +
           QStringLiteral("You can add it in your desktop's autostart settings.");
}

QString LaunchAtLogin::buildFolderNoteText(const QString& buildFolder) {
    return QStringLiteral("This copy of %1 runs from its build folder, %2. Launched at login, it "
                          "starts from there, and no longer starts once that folder is moved or "
                          "deleted.")
        .arg(appDisplayName(), QDir::toNativeSeparators(buildFolder));
}

void LaunchAtLogin::setEnabled(bool enabled) {
    std::optional<QString> problem;
    try {
        m_registration->setEnabled(enabled);
    } catch (const std::exception&) {
        problem = problemText();
    }
    // The sentence is assigned even when empty, so a successful change clears the sentence a
    // failed one left; only std::exception is turned into a sentence.
    assignIfChanged(this, m_problemMessage, std::move(problem),
                    &LaunchAtLogin::problemMessageChanged);
    // refresh runs after success and failure alike, so after a failure the switch shows what the
    // registration reports again.
    refresh();
}

void LaunchAtLogin::refresh() {
    assignIfChanged(this, m_isEnabled, m_registration->isEnabled(),
                    &LaunchAtLogin::isEnabledChanged);
}

} // namespace marrowby
