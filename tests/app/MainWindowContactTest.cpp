// The main window's contact label: one click hands the shell exactly the mail link.

#include "tests/app/MainWindowFixture.h"
#include "tests/support/PrintTo.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

using apptest::kStillRunning;
using apptest::LoopExitCode;
using apptest::MainWindowTest;
using testsupport::PrintTo;

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

TEST_F(MainWindowTest, ContactLabelOpensExactlyTheMailLink) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("mailto", &recorder, "Open");
    QTest::mouseClick(Form().Label7, Qt::RightButton);
    QTest::mouseClick(Form().Label7, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("mailto");

    ASSERT_EQ(recorder.urls.size(), 1);
    const QUrl& url = recorder.urls.front();
    EXPECT_EQ(url, QUrl("MAILTO:tallyfold@example.org"));
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path().toStdString(), app::ContactAddress);
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
    EXPECT_EQ(Form().Label7->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(LoopExitCode(200), kStillRunning);
    EXPECT_TRUE(Form().isVisible());
}

} // namespace

#include "MainWindowContactTest.moc"
