// The yardstick of the start-up benchmarks on Linux: the program's window written plainly in
// Qt Widgets, as a developer would without any of the program's start-up work, its bus
// guard or its own controls: the same controls, places, texts and fonts, shown at once.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {

QFont Face(int pixels, bool bold = false, bool underline = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w, int h) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, y, w, h);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* text, int x, int y, int w) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setGeometry(x, y, w, 24);
    return edit;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Tallyfold v.1.0"));
    window.setFont(Face(13));
    window.setGeometry(317, 134, 215, 285);
    window.setFixedSize(215, 285);

    auto* box = new QGroupBox(&window);
    box->setGeometry(5, 0, 207, 201);
    Label(box, "Name", 15, 15, 37, 16);
    Label(box, ".", 140, 35, 7, 25)->setFont(Face(20, true));
    Label(box, "Start:", 20, 65, 30, 16);
    Label(box, "End:", 75, 65, 27, 16);
    Label(box, "Ext.", 150, 15, 21, 16);
    Label(box, "Size:", 155, 65, 29, 16);
    Edit(box, "", 15, 35, 119);
    Edit(box, "", 150, 35, 39);
    Edit(box, "0", 15, 90, 44);
    Edit(box, "0", 70, 90, 44);
    Edit(box, "1", 150, 90, 39);
    auto* placement = new QGroupBox(QStringLiteral("Add numbers to"), box);
    placement->setGeometry(15, 125, 121, 64);
    auto* name = new QRadioButton(QStringLiteral("Name"), placement);
    name->setGeometry(8, 17, 111, 21);
    name->setChecked(true);
    (new QRadioButton(QStringLiteral("Extension"), placement))->setGeometry(8, 38, 111, 21);

    auto* ok = new QPushButton(QStringLiteral("Make IT!"), &window);
    ok->setGeometry(30, 210, 75, 25);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &window, &QWidget::close);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setGeometry(110, 210, 75, 25);
    QObject::connect(cancel, &QPushButton::clicked, &application, &QApplication::quit);

    Label(&window, "Tallyfold, free and simple", 30, 245, 155, 16)
        ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* contact = Label(&window, "tallyfold@example.org", 30, 260, 155, 16);
    contact->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    contact->setFont(Face(13, false, true));

    window.show();
    return QApplication::exec();
}
