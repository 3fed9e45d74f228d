#include "platform/widgets/Dialogs.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Workarounds.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>

#include <string_view>

namespace platform {

namespace {

// Centred on the screen, not over its owner or the active window where Qt places it, with
// its button centred below the icon and the text, not at the right edge as most styles
// put it.
class CentredBox : public QMessageBox {
public:
    explicit CentredBox(QWidget* owner) : QMessageBox(owner) { CentreButtons(); }

    // Every way the box goes ends here; its own button closes it without done().
    void setVisible(bool visible) override {
        if (!visible && isVisible())
            SettleFrames(this);
        QMessageBox::setVisible(visible);
    }

protected:
    void changeEvent(QEvent* e) override {
        QMessageBox::changeEvent(e); // a new style puts the buttons back where it likes
        if (e->type() == QEvent::StyleChange)
            CentreButtons();
    }

    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e); // fixes the box's size
        if (QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }

private:
    void CentreButtons() {
        if (auto* buttons = findChild<QDialogButtonBox*>())
            buttons->setCenterButtons(true);
    }
};

// The main window while it is up: the box is transient for it, so that the desktop keeps
// the two together (a Wayland compositor may put a box without a parent anywhere, on
// another output or behind the window). A window does not hand its font or palette on
// to a box it owns.
QWidget* BoxOwner() {
    QWidget* form = MainForm();
    return form != nullptr && form->isVisible() ? form : nullptr;
}

} // namespace

void ShowErrorDialog(std::string_view text, std::string_view caption) {
    CentredBox box(BoxOwner());
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(FromAnsi(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(FromAnsi(text));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setIcon(QIcon()); // a plain "OK", whatever the desktop theme puts on buttons
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace platform
