// The profile's files: a FIFO, a folder or a device where the settings file
// should be gives the defaults at once instead of hanging the start, and an
// integer beyond the int range falls back to the default instead of wrapping.
#include "platform/qt/qt_profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{

const QString kSection = QStringLiteral("Settings");
const QString kView = QStringLiteral("View");

bool MakeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Every profile function gives up at once: the defaults, and no writes.
void ExpectDefaultsWithoutAccess(const CProfile& profile, const std::string& context)
{
    EXPECT_EQ(profile.GetProfileInt(kSection, kView, 3), 3) << context;
    std::unique_ptr<BYTE[]> data;
    UINT bytes = 7;
    EXPECT_FALSE(profile.GetProfileBinary(kSection, QStringLiteral("Useroptions"), data, bytes))
        << context;
    EXPECT_EQ(data, nullptr) << context;
    EXPECT_EQ(bytes, 0u) << context;
    EXPECT_FALSE(profile.WriteProfileInt(kSection, kView, 5)) << context;
    const BYTE record[2] = {1, 2};
    EXPECT_FALSE(profile.WriteProfileBinary(kSection, QStringLiteral("Useroptions"), record, 2))
        << context;
}

TEST(ProfileFile, NotARegularFile_GivesTheDefaultsWithoutBlocking)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString fifo = home.filePath(QStringLiteral("fifo.ini"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString folder = home.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {fifo, folder, QStringLiteral("/dev/zero")})
        ExpectDefaultsWithoutAccess(CProfile(path), path.toStdString());
}

TEST(ProfileFile, FifoInTheProgramsOwnLocation_GivesTheDefaults)
{
    // The test binaries keep the program's own settings in a temporary home;
    // the program's file and the organisation's file are both read.
    const CProfile profile;
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Vandrel")));
    for (const QString& name :
         {QStringLiteral("/Vandrel/Brimora.conf"), QStringLiteral("/Vandrel.conf")})
    {
        const QString path = home + name;
        QFile::remove(path);
        ASSERT_TRUE(MakeFifo(path)) << path.toStdString();
        ExpectDefaultsWithoutAccess(profile, path.toStdString());
        ASSERT_TRUE(QFile::remove(path));
    }
    // With the FIFO gone, the profile works again.
    EXPECT_TRUE(profile.WriteProfileInt(kSection, kView, 6));
    EXPECT_EQ(profile.GetProfileInt(kSection, kView, 3), 6);
    QFile::remove(home + QStringLiteral("/Vandrel/Brimora.conf"));
}

TEST(ProfileFile, IntegerBeyondTheIntRange_FallsBackToTheDefault)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("profile.ini"));
    const CProfile profile(path);
    struct CCase
    {
        const char* stored;
        int expected;
    };
    const CCase cases[] = {
        {"99999999999", 3},
        {"-99999999999", 3},
        {"4294967296", 3},
        {"99999999999999999999999", 3},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"7", 7},
        {"seven", 3},
    };
    for (const CCase& c : cases)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Settings]\nView=") + c.stored + "\n");
        file.close();
        EXPECT_EQ(profile.GetProfileInt(kSection, kView, 3), c.expected) << "View=" << c.stored;
    }
}

} // namespace
