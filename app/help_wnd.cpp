/*
 * Shows the help part of the built-in README in a window that stays open beside the game. ShowFor
 * reuses or creates the window, and the constructor fills it once with HelpText, which reads the
 * resource and leaves the cutting to HelpTextOf.
 */
#include "app/help_wnd.h"

#include "app/resources.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

CHelpWnd::CHelpWnd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Brimora Help"));
    setModal(false);

    m_pText = new QTextBrowser(this);
    m_pText->setObjectName(QStringLiteral("text"));
    // Keeps a clicked link from replacing the help text.
    m_pText->setOpenLinks(false);
    m_pText->setMarkdown(HelpText());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText, 1);
    layout->addWidget(buttons);

    // Wide enough for the tables' rows on one line each.
    const QFontMetrics fm(m_pText->font());
    resize(fm.horizontalAdvance(QLatin1Char('x')) * 110, fm.height() * 42);
}

CHelpWnd& CHelpWnd::ShowFor(QWidget* owner)
{
    // Closing only hides the window, so it is found again here. Without an owner, each call makes
    // a new one.
    auto* wnd = owner != nullptr
                    ? owner->findChild<CHelpWnd*>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
    if (wnd == nullptr)
        wnd = new CHelpWnd(owner);
    wnd->show();
    wnd->raise();
    wnd->activateWindow();
    return *wnd;
}

QString CHelpWnd::HelpTextOf(const QString& readme)
{
    const qsizetype open = readme.indexOf(QStringLiteral("<!-- help"));
    if (open < 0)
        return {};
    const qsizetype begin = readme.indexOf(QLatin1Char('\n'), open);
    const qsizetype end = readme.indexOf(QStringLiteral("<!-- end of help -->"), open);
    // A missing end marker gives -1, which is below begin and so is caught too. For "<!--
    // help\nF1\n<!-- end of help -->", begin is 9 and end 13, so three characters from 10 remain:
    // "F1\n".
    if (begin < 0 || end < begin)
        return {};
    return readme.mid(begin + 1, end - begin - 1);
}

QString CHelpWnd::HelpText()
{
    // Must come before the ":/" path is opened.
    InitBrimoraResources();
    QFile readme(QStringLiteral(":/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    return HelpTextOf(QString::fromUtf8(readme.readAll()));
}

QString CHelpWnd::PlainText() const
{
    return m_pText->toPlainText();
}
