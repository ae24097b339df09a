// The real program on a real X server: it opens its window, shows red cells,
// its status panes move on, and File > Exit ends it cleanly. Runs when
// xvfb-run, xdotool and ImageMagick's import are installed (./test installs
// them), and is skipped otherwise.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{
#ifdef BRIMORA_EXECUTABLE
const char* const kExecutable = BRIMORA_EXECUTABLE;
#else
const char* const kExecutable = nullptr;
#endif

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

// One value of xwininfo's report, e.g. "Absolute upper-left X".
int WinInfo(const QString& report, const QString& name)
{
    const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(report);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int CountRedPixels(const QImage& image, const QRect& area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
        }
    return red;
}

// Lines on stderr that Qt prints on a bare X server and that mean nothing.
bool IsHarmlessPlatformNote(const QString& line)
{
    static const QRegularExpression harmless(QStringLiteral(
        "^(QStandardPaths: (XDG_RUNTIME_DIR not set|wrong permissions on runtime directory)|"
        "qt\\.qpa\\.xcb: X server does not support XInput 2|"
        "qt\\.qpa\\.(xcb|plugin): Could not (load|find) the Qt platform plugin \"wayland\")"));
    return line.trimmed().isEmpty() || harmless.match(line).hasMatch();
}

TEST(SmokeTest, RealWindowUnderXvfb_ShowsRedCellsAndMovingPanes_ExitsCleanly)
{
    if (kExecutable == nullptr)
        GTEST_SKIP() << "built without the program's path";
    for (const char* tool : {"xvfb-run", "xdotool", "import", "xwininfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess session;
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(QStringLiteral("xvfb-run"),
                  {QStringLiteral("-a"), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1024x768x24"), QStringLiteral("sh"),
                   QStringLiteral(BRIMORA_SOURCE_DIR "/tests/app/smoke_session.sh"),
                   QString::fromLocal8Bit(kExecutable), out.path()});
    ASSERT_TRUE(session.waitForFinished(240'000)) << "the session did not end";
    const QString log = QString::fromLocal8Bit(session.readAll());
    ASSERT_EQ(ReadText(out.filePath(QStringLiteral("failure"))), QString{})
        << log.toStdString() << "program's stderr:\n"
        << ReadText(out.filePath(QStringLiteral("stderr"))).toStdString();

    const QString geometry = ReadText(out.filePath(QStringLiteral("geometry")));
    const QRect window(WinInfo(geometry, QStringLiteral("Absolute upper-left X")),
                       WinInfo(geometry, QStringLiteral("Absolute upper-left Y")),
                       WinInfo(geometry, QStringLiteral("Width")),
                       WinInfo(geometry, QStringLiteral("Height")));
    ASSERT_GT(window.width(), 200) << geometry.toStdString();
    ASSERT_GT(window.height(), 200) << geometry.toStdString();

    const QImage first(out.filePath(QStringLiteral("first.png")));
    const QImage second(out.filePath(QStringLiteral("second.png")));
    ASSERT_FALSE(first.isNull()) << log.toStdString();
    ASSERT_FALSE(second.isNull()) << log.toStdString();
    const QRect shown = window.intersected(second.rect());

    // Living cells are red circles; a random game of 60 x 40 has dozens.
    EXPECT_GT(CountRedPixels(second, shown), 200);

    // The right half of the bottom strip holds the generation and population
    // panes; a second later at least the generation reads differently.
    const QRect panes(shown.center().x(), shown.bottom() - 18, shown.width() / 2, 16);
    EXPECT_NE(first.copy(panes), second.copy(panes)) << "the status panes stood still";
    // The window's upper part (menu and toolbar) stays as it was.
    const QRect top(shown.left(), shown.top(), shown.width(), 20);
    EXPECT_EQ(first.copy(top), second.copy(top));

    EXPECT_EQ(ReadText(out.filePath(QStringLiteral("exit"))).trimmed(), QStringLiteral("0"))
        << "File > Exit ends the program with 0";
    const QStringList lines =
        ReadText(out.filePath(QStringLiteral("stderr"))).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        EXPECT_TRUE(IsHarmlessPlatformNote(line)) << "stderr: " << line.toStdString();
}
} // namespace
