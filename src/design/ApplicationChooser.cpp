/*
 * Builds a dialog of installed applications and runs it modally to return the identifiers of the
 * ones chosen. Each application becomes an item in ApplicationItemModel, which looks up and caches
 * its icon on first paint. ApplicationFilterModel narrows the items by the search text, and
 * ApplicationRowDelegate draws the shown rows. Typing in the search field re-filters the list and
 * highlights the first match, arrow and page keys are passed on to the list, and the accept button
 * is enabled only while a row is selected. Identifiers picked through "Other…" take precedence
 * over the list selection once they are not empty.
 */
#include "design/ApplicationChooser.h"

#include "app/DesktopFileChoice.h"
#include "app/WorkspaceApplicationNaming.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "platform/linux/system/DesktopEntryResolver.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// These roles start above Qt::UserRole so they never collide with Qt's own roles: 257, 258 and 259
// when Qt::UserRole is 256.
enum Role { IdentifierRole = Qt::UserRole + 1, FileNameRole, ApplicationRole };

// A floor, not a fixed height: sizeHint only grows a row to 30 px, so a taller font keeps its
// taller rows.
constexpr int kRowHeight = 30;
constexpr int kIconSize = 20;

// Icons are looked up when a row is first drawn: a theme lookup for every installed
// application up front would hold the dialog back.
class ApplicationItemModel : public QStandardItemModel {
public:
    ApplicationItemModel(ApplicationChooserDialog::IconLookup icons, QObject* parent)
        : QStandardItemModel(parent), m_icons(std::move(icons)) {}

    // Only the icon is intercepted. The first request for an identifier tries the lookup, then the
    // theme's generic executable icon, then a transparent 20×20 pixmap. The result is cached by
    // identifier, so repaints never repeat the lookup, and rows that share an identifier share one
    // icon.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole)
            return QStandardItemModel::data(index, role);
        const QString identifier = QStandardItemModel::data(index, IdentifierRole).toString();
        auto cached = m_cache.find(identifier);
        if (cached == m_cache.end()) {
            QIcon icon = m_icons ? m_icons(identifier) : QIcon();
            // Rows without an icon of their own keep their names in line with the others.
            if (icon.isNull())
                icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
            if (icon.isNull()) {
                QPixmap blank(kIconSize, kIconSize);
                blank.fill(Qt::transparent);
                icon = QIcon(blank);
            }
            cached = m_cache.insert(identifier, icon);
        }
        return *cached;
    }

private:
    ApplicationChooserDialog::IconLookup m_icons;
    // Mutable because data() is const but fills the cache on first use.
    mutable QHash<QString, QIcon> m_cache;
};

class ApplicationFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // invalidateFilter reruns filterAcceptsRow over every source row with the new text.
    void setFilterText(const QString& text) {
        m_text = text;
        invalidateFilter();
    }

protected:
    // Whether a row matches is decided entirely by installedApplicationMatches on the whole
    // InstalledApplication stored under ApplicationRole.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return installedApplicationMatches(
            index.data(ApplicationRole).value<InstalledApplication>(), m_text);
    }

private:
    QString m_text;
};

// The icon and the name, and the desktop file's name in the secondary colour at the row's end.
class ApplicationRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, kRowHeight));
    }

protected:
    // Every icon in the same box, whatever sizes its theme has, so the names stand in line.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationSize = QSize(kIconSize, kIconSize);
    }

public:
    // The row is painted in two passes over one background. For example, in a row 480 px wide with
    // a 20 px icon and a name 100 px wide, nameEnd is 20+16+100=136 and the room left is
    // 480−136−24=320. A file name 200 px wide then gets min(202, max(160, 320))=202 px. If the
    // name were 400 px wide, the room left would fall to 20, so the third (160 px) wins and the
    // file name is elided in the middle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString fileName = index.data(FileNameRole).toString();
        const QFontMetrics metrics(item.font);
        // The detail takes what the name leaves, at least a third of the row; the name is never
        // pushed out by it.
        const int nameEnd = item.decorationSize.width() + 16 + metrics.horizontalAdvance(item.text);
        const int detailWidth =
            std::min(metrics.horizontalAdvance(fileName) + 2,
                     std::max(item.rect.width() / 3, item.rect.width() - nameEnd - 24));
        QStyleOptionViewItem name = item;
        // The name's rect stops 16 px short of the detail, so a long name is elided before it can
        // run under the file name.
        name.rect = item.rect.adjusted(0, 0, -(detailWidth + 16), 0);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The row's background across its whole width, then its content.
        QStyleOptionViewItem background = item;
        // The background is drawn with text and icon cleared so the selection highlight spans the
        // full row. The name pass below is then drawn without a brush, focus frame or selected
        // decoration so it does not paint a second, narrower highlight over it.
        background.text.clear();
        background.icon = QIcon();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        name.backgroundBrush = Qt::NoBrush;
        name.state &= ~QStyle::State_HasFocus;
        name.showDecorationSelected = false;
        QStyledItemDelegate::paint(painter, name, index);

        const bool selected = item.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(item.font);
        // On a selected row the detail takes the highlighted-text colour so it stays readable on
        // the accent; otherwise it uses the secondary text colour.
        painter->setPen(selected ? item.palette.color(QPalette::HighlightedText)
                                 : Palette::secondaryText.resolved());
        // The detail is right-aligned 8 px in from the row's right edge.
        const QRect detail(item.rect.right() - 8 - detailWidth, item.rect.top(), detailWidth,
                           item.rect.height());
        painter->drawText(detail, Qt::AlignVCenter | Qt::AlignRight,
                          metrics.elidedText(fileName, Qt::ElideMiddle, detailWidth));
        painter->restore();
    }
};

} // namespace

// The order of steps matters: the items are appended before the proxy is attached, the selection
// model is connected only after setModel (the view has none before), and applyFilter runs last to
// set the accept button's starting state.
ApplicationChooserDialog::ApplicationChooserDialog(QList<InstalledApplication> applications,
                                                   IconLookup icons, const QString& title,
                                                   const QString& message,
                                                   const QString& acceptLabel, bool choosesSeveral,
                                                   Browse browse, QWidget* parent)
    : QDialog(parent), m_filter(new QLineEdit(this)), m_list(new QListView(this)),
      m_applications(new ApplicationItemModel(std::move(icons), this)),
      m_shown(new ApplicationFilterModel(this)), m_accept(new QPushButton(acceptLabel, this)) {
    // A sentence as the title would be cut by the window manager at this width.
    setWindowTitle(title);
    setObjectName(QStringLiteral("applicationChooser"));
    resize(520, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* heading = styledLabel(message, TextStyle::body, Palette::primaryText, this);
    heading->setWordWrap(true);
    column->addWidget(heading);

    m_filter->setPlaceholderText(QStringLiteral("Search"));
    m_filter->setAccessibleName(QStringLiteral("Search applications"));
    m_filter->setClearButtonEnabled(true);
    // Lets eventFilter catch navigation keys typed in the search field.
    m_filter->installEventFilter(this);
    column->addWidget(m_filter);

    for (const InstalledApplication& application : applications) {
        auto* item = new QStandardItem(application.name);
        item->setEditable(false);
        item->setData(application.bundleIdentifier, IdentifierRole);
        item->setData(application.fileName, FileNameRole);
        item->setData(QVariant::fromValue(application), ApplicationRole);
        item->setToolTip(application.fileName);
        // Screen readers hear both the name and the file name, just as the row shows them.
        item->setData(application.name + QStringLiteral(", ") + application.fileName,
                      Qt::AccessibleTextRole);
        m_applications->appendRow(item);
    }
    m_shown->setSourceModel(m_applications);
    m_list->setModel(m_shown);
    m_list->setItemDelegate(new ApplicationRowDelegate(m_list));
    m_list->setIconSize(QSize(kIconSize, kIconSize));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Extended selection allows Shift and Ctrl ranges when several applications are wanted;
    // otherwise one row at most.
    m_list->setSelectionMode(choosesSeveral ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Applications"));
    column->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Without a browse callback there is no "Other…" button, and m_browsed stays empty.
    if (browse) {
        auto* other = new QPushButton(QStringLiteral("Other\u2026"), this);
        // Not auto-default, so Return typed in the search field still goes to the default accept
        // button.
        other->setAutoDefault(false);
        // The picked identifiers are stored before accept() so chosenIdentifiers returns them. An
        // empty result (cancelled, or no file was an application entry) leaves the chooser open.
        connect(other, &QPushButton::clicked, this, [this, browse] {
            m_browsed = browse(this);
            if (!m_browsed.isEmpty())
                accept();
        });
        buttons->addWidget(other);
    }
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // Return presses this default button; while no row is selected it is disabled, and Return
    // accepts nothing.
    m_accept->setDefault(true);
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_accept);
    column->addLayout(buttons);

    connect(m_filter, &QLineEdit::textChanged, this, &ApplicationChooserDialog::applyFilter);
    // Double-click or Return in the list accepts only when a row is actually selected.
    connect(m_list, &QAbstractItemView::activated, this, [this] {
        if (!chosenIdentifiers().isEmpty())
            accept();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ApplicationChooserDialog::refreshAccept);
    applyFilter();
    m_filter->setFocus();
}

// Rows come back in selection order, so they are sorted by their row in the filtered list.
// Selecting rows 5, 1 and 3 yields identifiers for 1, 3 and 5.
QStringList ApplicationChooserDialog::chosenIdentifiers() const {
    if (!m_browsed.isEmpty())
        return m_browsed;
    QModelIndexList selected = m_list->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList identifiers;
    for (const QModelIndex& index : selected)
        identifiers.append(index.data(IdentifierRole).toString());
    return identifiers;
}

// Selecting the first match happens only when no row is selected and the text is not blank, so a
// whitespace-only search highlights nothing.
void ApplicationChooserDialog::applyFilter() {
    static_cast<ApplicationFilterModel*>(m_shown)->setFilterText(m_filter->text());
    // The first match of a search stands highlighted, so Return after typing takes it; the
    // whole list opens with nothing chosen.
    if (!m_filter->text().trimmed().isEmpty() &&
        m_list->selectionModel()->selectedRows().isEmpty() && m_shown->rowCount() > 0)
        m_list->setCurrentIndex(m_shown->index(0, 0));
    // Re-evaluated after every filter change, whether or not the selection changed.
    refreshAccept();
}

void ApplicationChooserDialog::refreshAccept() {
    m_accept->setEnabled(!m_list->selectionModel()->selectedRows().isEmpty());
}

// The keys are sent to the list so its current row moves while focus stays in the field. Returning
// true keeps the field from handling them as well; all other keys pass through.
bool ApplicationChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    // Up and down in the search field walk the list, as in a launcher.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(m_list, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Desktop files picked in a file dialog; the identifiers of those that are application entries,
// in the order given.
QStringList browseDesktopFiles(QWidget* parent, bool choosesSeveral) {
    // This is the start folder unless a standard data directory has an applications folder, in
    // which case the first one found, in the resolver's order, wins.
    QString start = QStringLiteral("/usr/share/applications");
    for (const QString& dataDirectory : DesktopEntryResolver::standardDataDirectories()) {
        const QString applications = dataDirectory + QStringLiteral("/applications");
        if (QDir(applications).exists()) {
            start = applications;
            break;
        }
    }
    QFileDialog dialog(parent, QStringLiteral("Other Applications"), start,
                       QStringLiteral("Applications (*.desktop)"));
    dialog.setFileMode(choosesSeveral ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList identifiers;
    for (const QString& file : dialog.selectedFiles()) {
        // Files that yield no identifier are skipped silently, so a pick made only of such files
        // returns an empty list.
        if (std::optional<QString> identifier = bundleIdentifierOfDesktopFile(file))
            identifiers.append(*identifier);
    }
    return identifiers;
}

QStringList runChooser(QWidget* parent, const QString& title, const QString& message,
                       const QString& acceptLabel, bool choosesSeveral) {
    // The icon lambda captures naming by reference. This holds because dialog is declared after
    // naming and is therefore destroyed before it.
    auto resolver = std::make_shared<DesktopEntryResolver>();
    const WorkspaceApplicationNaming naming(resolver);
    ApplicationChooserDialog dialog(
        installedApplicationsByName(resolver->applications()),
        [&naming](const QString& identifier) { return naming.icon(identifier).value_or(QIcon()); },
        title, message, acceptLabel, choosesSeveral,
        [choosesSeveral](QWidget* owner) { return browseDesktopFiles(owner, choosesSeveral); },
        parent);
    dialog.setWindowModality(Qt::WindowModal);
    // Cancelling returns empty. On accept, the identifiers are read while the dialog is still
    // alive.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenIdentifiers();
}

} // namespace

std::optional<QString> chooseApplicationBundleIdentifier(QWidget* parent) {
    const QStringList chosen =
        runChooser(parent, QStringLiteral("Choose Application"),
                   QStringLiteral("Choose an application for this condition."),
                   QStringLiteral("Choose"), false);
    if (chosen.isEmpty())
        return std::nullopt;
    // The single-selection list and the single-file browse give at most one identifier, so the
    // first is the only one.
    return chosen.first();
}

QStringList chooseApplicationBundleIdentifiers(QWidget* parent, const QString& title,
                                               const QString& message, const QString& acceptLabel) {
    return runChooser(parent, title, message, acceptLabel, true);
}

} // namespace marrowby
