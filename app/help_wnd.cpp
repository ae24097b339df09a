/*
 * Shows the help text cut from the built-in README in a dialog that each owner has at most one of.
 * ShowFor finds or creates that dialog and, until one placement has succeeded, has PlaceFor size
 * and position it before it is shown. The static helpers work on plain strings and rectangles
 * alone, so they need no window.
 */
#include "app/help_wnd.h"

#include "app/resources.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

CHelpWnd::CHelpWnd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Brimora Help"));
    setModal(false);

    m_pText = new QTextBrowser(this);
    m_pText->setObjectName(QStringLiteral("text"));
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
    // Closing the dialog only hides it, so it is still a direct child here and comes back with its
    // size, position and scroll state.
    auto* wnd = owner != nullptr
                    ? owner->findChild<CHelpWnd*>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
    if (wnd == nullptr)
        wnd = new CHelpWnd(owner);
    if (!wnd->m_bPlaced && owner != nullptr)
        wnd->PlaceFor(*owner);
    wnd->show();
    wnd->raise();
    wnd->activateWindow();
    return *wnd;
}

namespace
{
// Room left around a window for its frame and title bar, in logical pixels.
constexpr int kFrameAllowanceX = 16;
constexpr int kFrameAllowanceY = 48;
} // namespace

QSize CHelpWnd::FitToScreen(QSize wanted, const QRect& screen)
{
    return {std::max(1, std::min(wanted.width(), screen.width() - kFrameAllowanceX)),
            std::max(1, std::min(wanted.height(), screen.height() - kFrameAllowanceY))};
}

// With a screen 1920 wide from 0 and an owner spanning 300 to 1299, the right side has 620 pixels
// and room is 604. A wanted width of 1100 becomes max(604, min(1100, 960)) = 960.
QSize CHelpWnd::FitBeside(QSize wanted, const QRect& owner, const QRect& screen)
{
    const int room =
        std::max(screen.right() - owner.right(), owner.left() - screen.left()) - kFrameAllowanceX;
    if (wanted.width() <= room)
        return wanted;
    // No room beside the owner: narrow enough to leave at least half the
    // screen to the game, but never narrower than the room there is.
    const int narrowed = std::max(room, std::min(wanted.width(), screen.width() / 2));
    return {std::max(1, narrowed), wanted.height()};
}

QPoint CHelpWnd::PlaceBeside(const QRect& owner, QSize size, const QRect& screen)
{
    int x = 0;
    // QRect::right() is the last pixel inside, hence the + 1 to get the first one beyond.
    if (owner.right() + 1 + size.width() <= screen.right() + 1)
        x = owner.right() + 1;
    else if (owner.left() - size.width() >= screen.left())
        x = owner.left() - size.width();
    else
        x = screen.right() + 1 - size.width();
    x = std::max(x, screen.left());
    // The max keeps the clamp's bounds in order when the window is taller than the screen; its top
    // then goes to the screen's top.
    const int lowest = std::max(screen.top(), screen.bottom() + 1 - size.height());
    const int y = std::clamp(owner.top(), screen.top(), lowest);
    return {x, y};
}

void CHelpWnd::PlaceFor(const QWidget& owner)
{
    const QWidget& top = *owner.window();
    const QScreen* screen = top.screen();
    // m_bPlaced stays false here, so the next ShowFor tries again.
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    resize(FitBeside(FitToScreen(size(), available), top.frameGeometry(), available));
    // Taken after the resize, since width() and height() must be the fitted ones.
    const QSize frameSize(width() + kFrameAllowanceX, height() + kFrameAllowanceY);
    move(PlaceBeside(top.frameGeometry(), frameSize, available));
    m_bPlaced = true;
}

QString CHelpWnd::HelpTextOf(const QString& readme)
{
    const qsizetype open = readme.indexOf(QStringLiteral("<!-- help"));
    if (open < 0)
        return {};
    const qsizetype begin = readme.indexOf(QLatin1Char('\n'), open);
    const qsizetype end = readme.indexOf(QStringLiteral("<!-- end of help -->"), open);
    // A missing end marker gives -1, which is below begin, so this test covers it too.
    if (begin < 0 || end < begin)
        return {};
    return readme.mid(begin + 1, end - begin - 1);
}

QString CHelpWnd::HelpText()
{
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
