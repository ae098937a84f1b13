/*
 * Builds the modal about box: the drawn program icon spans two grid rows beside the name and
 * description lines, and the default OK button, which accepts the dialog, sits below them on the
 * right.
 */
#include "AboutDlg.h"

#include "PartiloRunApp.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 Partilo"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* name = new QLabel(QStringLiteral("Partilo，1.0 版"), this);
    auto* line = new QLabel(QStringLiteral("分数练习"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(line, 1, 1);
    grid->addWidget(ok, 2, 1, Qt::AlignRight);
    // Only the text column takes extra width, so the icon keeps its size.
    grid->setColumnStretch(1, 1);
}
