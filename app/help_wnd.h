// The Help window (F1): the keys, the mouse actions and the pattern file
// formats. Its text is the part of the README between the markers
// "<!-- help" and "<!-- end of help -->", built into the program, so the
// window and the README always say the same. The window is not modal: it can
// stay open beside the game.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QTextBrowser;

class CHelpWnd : public QDialog
{
    Q_OBJECT

public:
    // A hidden window owned by `parent` (the main window), filled with the
    // help text.
    explicit CHelpWnd(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CHelpWnd)

    // The help window of `owner`, created on first use, shown and raised.
    static CHelpWnd& ShowFor(QWidget* owner);

    // The help text (Markdown) cut out of `readme`: the lines after the line
    // that opens with "<!-- help" up to the end marker; empty without the
    // markers.
    [[nodiscard]] static QString HelpTextOf(const QString& readme);
    // The help text of the built-in README.
    [[nodiscard]] static QString HelpText();

    // Where a window of `size` goes for an owner at `owner` (frame rectangles)
    // on a screen whose available area is `screen`: beside the owner, on its
    // right or else its left, where the screen has room; otherwise against the
    // screen's right edge. Its top is the owner's, moved into the screen.
    [[nodiscard]] static QPoint PlaceBeside(const QRect& owner, QSize size, const QRect& screen);
    // `wanted` as it goes beside `owner` on `screen`: as it is where one side
    // has room for it, else narrowed to at most half the screen (never below
    // the wider side's room), so that the game stays in sight.
    [[nodiscard]] static QSize FitBeside(QSize wanted, const QRect& owner, const QRect& screen);
    // `wanted` made to fit inside `screen` with room for the window frame.
    [[nodiscard]] static QSize FitToScreen(QSize wanted, const QRect& screen);

    // The text as shown, without markup (tests).
    [[nodiscard]] QString PlainText() const;

private:
    // Sizes the window to its screen and puts it beside `owner`.
    void PlaceFor(const QWidget& owner);

    QTextBrowser* m_pText = nullptr;
    // Placed once; later openings keep where the window was left.
    bool m_bPlaced = false;
};
