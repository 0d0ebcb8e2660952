/*
 * Builds the About dialog once, in its constructor: the icon beside the name and a selectable
 * version line, with OK below on the right to accept the dialog.
 */
#include "shell/view/AboutBox.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Room for the title and the window manager's buttons beside it, on any usual title bar.
constexpr int kWidth = 360;
constexpr int kIconSize = 64;

} // namespace

// The version label and the OK button are made in the initializer list and parented to the dialog,
// so the accessors are valid from construction on.
AboutBox::AboutBox(const QString& version, QWidget* parent)
    : QDialog(parent), m_version(styledLabel(QStringLiteral("Version ") + version, TextStyle::body,
                                             Palette::secondaryText, this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("About Marrowby"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(16);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolCatalog::appIcon().pixmap(kIconSize, kIconSize));
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setAccessibleName(QStringLiteral("Marrowby"));
    identity->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        styledLabel(QStringLiteral("Marrowby"), TextStyle::title, Palette::primaryText, this));
    // Made selectable so the version text can be copied, for example into a report.
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_version);
    // The stretch keeps the name and version at the top, beside the 64-pixel icon, instead of
    // spreading them down its height.
    texts->addStretch(1);
    identity->addLayout(texts, 1);
    column->addLayout(identity);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    // Made the default button, so Enter accepts the dialog.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    holdAtWidth(this, kWidth);
}

} // namespace marrowby
