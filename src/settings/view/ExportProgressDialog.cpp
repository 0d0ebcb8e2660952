#include "settings/view/ExportProgressDialog.h"

#include "design/Labels.h"
#include "design/Palette.h"
#include "design/TextStyle.h"
#include "design/ToolbarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace marrowby {

ExportProgressDialog::ExportProgressDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export All Data"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    QLabel* title = styledLabel(QStringLiteral("Exporting All Data…"), TextStyle::section,
                                Palette::primaryText, this);
    title->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(title);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setAccessibleName(QStringLiteral("Export progress"));
    // The sheet takes its layout's size: the bar gives it its width (420 with the margins), so
    // the bar reads at a glance and the title fits the frame.
    m_bar->setMinimumWidth(380);
    column->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new ToolbarButton(QStringLiteral("Cancel"));
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ExportProgressDialog::setProgress(double share) {
    m_bar->setValue(int(std::floor(share * 100)));
}

} // namespace marrowby
