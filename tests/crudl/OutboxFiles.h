#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The files of an outbox's folder, as the outbox tests look at them.
namespace orvalo::test {

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline bool onlyItsOwnerMayEnter(const QString& folder) {
    return (QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)) ==
           QFileDevice::Permissions();
}

/// Puts `bytes` in `folder` under a name like a kept record's, then runs
/// `reread` (reading the folder again); returns the lines it logged. The file
/// must still be there afterwards, for the user to look at.
inline std::string logOfRereadingBeside(const QString& folder, const QByteArray& bytes, const QString& badName,
                                        const std::function<void()>& reread) {
    writeFile(QDir(folder).filePath(badName), bytes);
    testing::internal::CaptureStdout();
    reread();
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(badName))) << "the user's file stays for a look";
    return logged;
}

} // namespace orvalo::test
