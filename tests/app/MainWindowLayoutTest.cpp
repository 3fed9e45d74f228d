// The main window as it opens: where its controls sit, their captions, fonts and stored
// values, the window's place, title and icon.

#include "app/MainIcon.h"
#include "platform/widgets/RadioGroup.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/PrintTo.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

using apptest::MainWindowTest;
using testsupport::PrintTo;

struct Placed {
    const char* name;
    const char* parent;
    QRect geometry; // for a label only its left and top: it takes its caption's size
    QString caption;
};

TEST_F(MainWindowTest, ControlsSitAsStoredWithTheirCaptionsAndFonts) {
#ifndef _WIN32
    if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "the font Liberation Sans is missing (install fonts-liberation2)";
#endif
    const QString credit = QString::fromLatin1(app::CreditText.data(), app::CreditText.size());
    const QString contact =
        QString::fromLatin1(app::ContactAddress.data(), app::ContactAddress.size());
    const std::vector<Placed> table = {
        {"Label6", "Form1", {30, 245, 0, 0}, credit},
        {"Label7", "Form1", {50, 260, 0, 0}, contact},
        {"GroupBox1", "Form1", {5, 0, 207, 201}, ""},
        {"Label1", "GroupBox1", {15, 15, 0, 0}, "Name"},
        {"Label2", "GroupBox1", {140, 35, 0, 0}, "."},
        {"Label3", "GroupBox1", {20, 65, 0, 0}, "Start:"},
        {"Label4", "GroupBox1", {75, 65, 0, 0}, "End:"},
        {"Label8", "GroupBox1", {150, 15, 0, 0}, "Ext."},
        {"Label9", "GroupBox1", {155, 65, 0, 0}, "Size:"},
        {"edt_name", "GroupBox1", {15, 35, 119, 24}, ""},
        {"edt_ext", "GroupBox1", {150, 35, 39, 24}, ""},
        {"ie_start", "GroupBox1", {15, 90, 44, 24}, "0"},
        {"ie_end", "GroupBox1", {70, 90, 44, 24}, "0"},
        {"ie_dpl", "GroupBox1", {150, 90, 39, 24}, "1"},
        {"RadioGroup1", "GroupBox1", {15, 125, 121, 64}, "Add numbers to"},
        {"btn_ok", "Form1", {30, 210, 75, 25}, "Make IT!"},
        {"btn_cancel", "Form1", {110, 210, 75, 25}, "Cancel"},
    };

    QStringList createdOrder;
    for (const QObject* child : Form().findChildren<QWidget*>()) {
        const QString name = child->objectName();
        if (std::any_of(table.begin(), table.end(),
                        [&](const Placed& p) { return name == p.name; }))
            createdOrder << name;
    }
    QStringList storedOrder;
    for (const Placed& p : table)
        storedOrder << p.name;
    EXPECT_EQ(createdOrder, storedOrder);

    for (const Placed& p : table) {
        SCOPED_TRACE(p.name);
        auto* w = Form().findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), p.parent);

        const QFontInfo used(w->font());
#ifdef _WIN32
        // Windows' own face; Wine has no TrueType one of that name, so only the request
        // is checked here.
        EXPECT_EQ(w->font().family(), "MS Sans Serif");
#else
        EXPECT_EQ(used.family(), "Liberation Sans");
#endif
        const bool dot = p.name == std::string("Label2");
        const bool link = p.name == std::string("Label7");
        EXPECT_EQ(used.pixelSize(), dot ? 20 : 13);
        EXPECT_EQ(w->font().bold(), dot);
        EXPECT_EQ(w->font().underline(), link);

        if (auto* label = qobject_cast<platform::TLabel*>(w)) {
            EXPECT_EQ(label->text(), p.caption);
            const QFontMetrics metrics(label->font());
            EXPECT_EQ(label->geometry(),
                      QRect(p.geometry.topLeft(),
                            QSize(metrics.horizontalAdvance(p.caption), metrics.height())));
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
            if (link) {
                EXPECT_EQ(label->FontColor(), QColor(Qt::black));
            }
            continue;
        }
        EXPECT_EQ(w->geometry(), p.geometry);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(edit->text(), p.caption);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(box->title(), p.caption);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(button->text(), p.caption);
        }
    }
    EXPECT_EQ(Form().GroupBox1->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowTest, IntegerEditsGetTheirStoredValuesThroughTheWriters) {
    struct Row {
        controls::TIntEdit* edit;
        int max, min, position, lineSize, pageSize;
    };
    for (const Row& r : {Row{Form().ie_start, 999, 0, 0, 1, 5}, Row{Form().ie_end, 999, 0, 0, 1, 5},
                         Row{Form().ie_dpl, 3, 1, 1, 1, 5}}) {
        SCOPED_TRACE(r.edit->objectName().toStdString());
        EXPECT_EQ(r.edit->Max(), r.max);
        EXPECT_EQ(r.edit->Min(), r.min);
        EXPECT_EQ(r.edit->Position(), r.position);
        EXPECT_EQ(r.edit->LineSize(), r.lineSize);
        EXPECT_EQ(r.edit->PageSize(), r.pageSize);
    }
}

TEST_F(MainWindowTest, RadioGroupHoldsNameThenExtensionInOneColumn) {
    platform::TRadioGroup* group = Form().RadioGroup1;
    EXPECT_EQ(group->Items(), QStringList({"Name", "Extension"}));
    EXPECT_EQ(group->ItemIndex(), 0);
    QRadioButton* name = group->Button(0);
    QRadioButton* extension = group->Button(1);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(name->isChecked());
    EXPECT_FALSE(extension->isChecked());
    EXPECT_EQ(name->x(), extension->x());
    EXPECT_GE(extension->y(), name->geometry().bottom());
    EXPECT_TRUE(group->rect().contains(extension->geometry()));
}

TEST_F(MainWindowTest, WindowIsFixedAtItsPlaceWithTheApplicationTitleAndBaseDir) {
    EXPECT_EQ(Form().windowTitle(), "Tallyfold v.1.0");
    EXPECT_EQ(Form().size(), QSize(215, 285));
    EXPECT_EQ(Form().minimumSize(), QSize(215, 285));
    EXPECT_EQ(Form().maximumSize(), QSize(215, 285));
    EXPECT_EQ(Form().pos(), QPoint(317, 134));
    const Qt::WindowFlags flags = Form().windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

    EXPECT_EQ(Form().BaseDir,
              QDir::toNativeSeparators(dir_.path()).toStdString() + QDir::separator().toLatin1());

    // Without arguments the directories go to the current directory.
    platform::SetArguments({});
    app::TForm1 bare;
    EXPECT_EQ(bare.BaseDir, "");
    EXPECT_EQ(bare.windowTitle(), "Tallyfold v.1.0");
}

TEST_F(MainWindowTest, IconHasBothImagesInSixteenColours) {
    const QIcon icon = app::MainIcon();
    for (int side : {32, 16}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side)));
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        QSet<QRgb> colours;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_LE(colours.size(), 16);
    }
}

} // namespace
