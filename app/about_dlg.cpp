#include "app/about_dlg.h"

#include "app/resources.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

namespace
{
// The program's licence terms, as the About box states them. No licence has
// been granted for the program yet.
constexpr const char* kLicence = "All rights reserved";
} // namespace

QString CAboutDlg::DetailsText(const QString& settingsLocation)
{
    return QStringLiteral("Version %1\nRunning on Qt %2 (built with Qt %3)\nLicence: %4\n"
                          "Settings: %5")
        .arg(QStringLiteral(BRIMORA_VERSION), QString::fromLatin1(qVersion()),
             QStringLiteral(QT_VERSION_STR), QString::fromLatin1(kLicence), settingsLocation);
}

CAboutDlg::CAboutDlg(QWidget* parent, CModalRunner runModal, const QString& settingsLocation)
    : QDialog(parent), m_runModal(std::move(runModal))
{
    setWindowTitle(QStringLiteral("About Brimora"));
    // A caption with Close alone, as a modal frame has: no minimise or
    // maximise buttons on a box of one size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(ApplicationIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Shown as typed: an ampersand would not become a mnemonic.
    auto* text = new QLabel(QStringLiteral("Brimora, Version 1.0"), this);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // What a bug report or a user looking for the settings file needs; the
    // path can be selected and copied.
    auto* details = new QLabel(DetailsText(settingsLocation), this);
    details->setObjectName(QStringLiteral("details"));
    details->setTextFormat(Qt::PlainText);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->addWidget(text);
    texts->addSpacing(8);
    texts->addWidget(details);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 12, 12);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The box has one size, its contents': not resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setSizeGripEnabled(false);
}

int CAboutDlg::DoModal()
{
    return m_runModal(*this);
}
