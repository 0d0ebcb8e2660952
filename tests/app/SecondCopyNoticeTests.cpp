/*
 * Checks secondCopyNotice, which compares the running copy's store folder with the folder a new
 * launch asked for and returns a message only when they are different folders.
 */
#include "app/SecondCopyNotice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;

// The running copy names its own store folder to a launch for another one, and says nothing to
// a launch for its own folder, however that folder was written.
TEST(SecondCopyNotice, NamesTheStoreBeingRecordedIntoOnlyForAnotherFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString own = root.filePath(QStringLiteral("own"));
    const QString other = root.filePath(QStringLiteral("other"));
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QFile::link(own, link));
    // These cases show that paths are compared after resolving trailing slashes, links and dot-dot
    // steps. "other" is never created, so the dot-dot case resolves through a folder that does not
    // exist, and a folder nested inside the own one still counts as another folder.
    const struct {
        const char* name;
        QString requested;
        bool told;
    } cases[] = {
        {"the same folder", own, false},
        {"the same folder with a trailing slash", own + u'/', false},
        {"the same folder through a link", link, false},
        {"the same folder through a dot-dot", other + QStringLiteral("/../own"), false},
        {"a launch that named no folder", QString(), false},
        {"another folder that does not exist yet", other, true},
        {"a folder inside this one", own + QStringLiteral("/nested"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondCopyNotice(own, c.requested).has_value(), c.told) << c.name;

    // The message names the running copy's folder first and the requested folder second.
    EXPECT_EQ(secondCopyNotice(own, other),
              QStringLiteral("Marrowby is already recording into “") + own +
                  QStringLiteral("”, so the copy launched for “") + other +
                  QStringLiteral("” was not started. One copy runs per session."));
    EXPECT_EQ(secondCopyNotice(QString(), other), std::nullopt) << "no folder of its own to name";
}
