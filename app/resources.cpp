/*
 * Registers the compiled-in resources and reads the application icon and the sample patterns from
 * them. Both readers trigger the registration themselves, so callers need no set-up call first.
 * The sample list is not cached: each call reads and parses the files again.
 */
#include "app/resources.h"

#include "patterns/text_pattern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QtGlobal>

#include <exception>
#include <string_view>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void InitResourcesOnce()
{
    Q_INIT_RESOURCE(brimora);
}

void InitBrimoraResources()
{
    // The initialiser of a function-local static runs once, even with concurrent callers, so
    // repeated calls cost almost nothing.
    static const bool initialised = []
    {
        InitResourcesOnce();
        return true;
    }();
    (void)initialised;
}

QIcon ApplicationIcon()
{
    InitBrimoraResources();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/brimora-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("brimora"), icon);
}

std::vector<CSamplePattern> SamplePatterns()
{
    InitBrimoraResources();
    std::vector<CSamplePattern> samples;
    const QDir folder(QStringLiteral(":/patterns"));
    for (const QString& fileName : folder.entryList(QDir::Files, QDir::Name))
    {
        CSamplePattern sample;
        sample.strPath = folder.filePath(fileName);
        // The fallback name drops only the last suffix: "glider.rle" gives "glider". It stays when
        // the file can't be opened, fails to parse or carries no name.
        sample.strName = QFileInfo(fileName).completeBaseName();
        QFile file(sample.strPath);
        if (file.open(QIODevice::ReadOnly))
        {
            const QByteArray bytes = file.readAll();
            // The view borrows the buffer of `bytes`, which must outlive the parsing below.
            const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            try
            {
                const CTextPattern pattern =
                    ReadTextPattern(SniffPatternFile(fileName.toStdString(), text), text);
                if (!pattern.m_notes.strName.empty())
                    sample.strName = QString::fromStdString(pattern.m_notes.strName);
            }
            catch (const std::exception&)
            {
                // Listed under its file name; opening it reports the fault.
            }
        }
        samples.push_back(sample);
    }
    return samples;
}
