#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace marrowby {

// The desktop's login-item registration of this application.
class LaunchAtLoginRegistering {
public:
    virtual ~LaunchAtLoginRegistering() = default;
    virtual bool isEnabled() const = 0;
    // Registers or unregisters; throws std::runtime_error when the desktop refuses.
    virtual void setEnabled(bool enabled) = 0;
    // The build folder the registered program lies in, when it runs from one: a registration
    // of it lasts only as long as that folder does.
    virtual std::optional<QString> buildFolder() const { return std::nullopt; }
};

// The folder of the CMake build the program at `programPath` lies in (the program's own folder
// or the nearest one above it that holds a CMakeCache.txt); nothing for an installed program.
std::optional<QString> buildFolderOfProgram(const QString& programPath);

// An XDG autostart entry, $XDG_CONFIG_HOME/autostart/dev.tamberwick.marrowby.desktop, whose Exec
// is our own binary's absolute path, quoted by the Desktop Entry rules.
class XdgAutostartLaunchAtLogin : public LaunchAtLoginRegistering {
public:
    enum class Status {
        notRegistered, // no entry
        enabled,       // our entry, not hidden or disabled, running our binary
        disabled,      // an entry for us that is hidden or switched off
        otherCopy,     // the entry another copy of Marrowby wrote, for its own path
        foreign,       // an entry by that name that runs something else or does not parse
        notFound,      // our binary's path is unknown or cannot be written into an entry
    };

    static inline const QString kFileName = QStringLiteral("dev.tamberwick.marrowby.desktop");

    XdgAutostartLaunchAtLogin(QString autostartDirectory, QString binaryPath);
    // For the running user and binary ($XDG_CONFIG_HOME, else ~/.config).
    static std::unique_ptr<XdgAutostartLaunchAtLogin> forCurrentUser();

    Status status() const;
    bool isEnabled() const override { return status() == Status::enabled; }
    // Turning on writes our entry (replacing only an entry of ours, or one another copy of
    // Marrowby wrote); an entry we did not write is refused, never overwritten. Turning off
    // removes our entry, and only ours.
    void setEnabled(bool enabled) override;
    std::optional<QString> buildFolder() const override;
    QString entryPath() const;
    // The whole entry this registration writes for the program at `programPath`; nothing for a
    // path that cannot stand in an entry.
    static std::optional<QString> entryText(const QString& programPath);

private:
    QString m_directory;
    QString m_binaryPath;
};

// The Exec value for one program path: the path in double quotes with ", `, $ and \ escaped,
// and % doubled; a path with a % is run by /bin/sh as its $0 (GLib would refuse the entry).
// Nothing for a path that cannot be quoted (empty, relative, control characters).
std::optional<QString> desktopExecForProgram(const QString& absolutePath);
// The arguments of an Exec value by the Desktop Entry quoting rules, "%%" read as "%";
// nothing when it does not parse.
std::optional<QStringList> desktopExecArguments(const QString& exec);
// The program an Exec value runs, unquoted (behind our /bin/sh launcher, the path it runs);
// nothing when it does not parse.
std::optional<QString> desktopExecProgram(const QString& exec);
// Desktop Entry string escapes: "\" as "\\" and line breaks and tabs as \n, \t, \r.
QString escapeDesktopString(const QString& value);
QString unescapeDesktopString(const QString& value);

// The model behind every "Launch at login" switch: the state the desktop reports and the text
// of the last failed change.
class LaunchAtLogin : public QObject {
    Q_OBJECT
public:
    explicit LaunchAtLogin(std::shared_ptr<LaunchAtLoginRegistering> registration,
                           QObject* parent = nullptr);

    bool isEnabled() const { return m_isEnabled; }
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }
    // Said under the switch for as long as this copy runs from a build folder: launched at
    // login it would start from there, and stop starting once that folder is gone.
    const std::optional<QString>& buildFolderNote() const { return m_buildFolderNote; }
    // Never fails: a refused change leaves its sentence in problemMessage; the switch always
    // shows the state read back afterwards.
    void setEnabled(bool enabled);
    // Reads the registration again (the pane is shown, the ready page appears).
    void refresh();

    static QString problemText();
    static QString buildFolderNoteText(const QString& buildFolder);

signals:
    void isEnabledChanged();
    void problemMessageChanged();

private:
    std::shared_ptr<LaunchAtLoginRegistering> m_registration;
    bool m_isEnabled = false;
    std::optional<QString> m_problemMessage;
    std::optional<QString> m_buildFolderNote;
};

} // namespace marrowby
