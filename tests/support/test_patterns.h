// Pattern files for view tests: a board of rows ('x' alive, '.' empty)
// written as a `.gameoflife` file in the form Save As writes.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Writes `rows` as the pattern file `name` in `dir` and returns its path.
inline QString WritePattern(const QTemporaryDir& dir, const QString& name,
                            const std::vector<std::string>& rows)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    std::string text = "{\r\n\"version\":1,\r\n\"width\":" + std::to_string(rows.front().size()) +
                       ",\r\n\"height\":" + std::to_string(rows.size()) + ",\r\n\"data\":[";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "\r\n\"" : ",\r\n\"") + rows[i] + "\"";
    text += "\r\n]\r\n}\r\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}
