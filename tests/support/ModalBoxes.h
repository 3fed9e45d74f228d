#pragma once
// Closes the modal message boxes a test opens, recording what each one showed.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace testsupport {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool okIsDefault = false;
    bool okIsEscape = false;
    Qt::WindowModality modality = Qt::NonModal;
    bool fixedSize = false;
    QPoint offCentre;    // centre of the box with its frame, minus the screen's
    int okOffCentre = 0; // centre of the OK button, minus the box's, across
    bool okBelowIconAndText = false;
    const QWindow* transientParent = nullptr;
};

class ModalBoxes {
public:
    ModalBoxes() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { CloseActive(); });
        timer_.start();
    }

    std::vector<SeenBox> seen;

private:
    void CloseActive() {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || !box->isVisible())
            return;
        SeenBox s;
        s.caption = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            s.buttons << b->text();
            ok = b;
        }
        s.okIsDefault = ok != nullptr && box->defaultButton() == ok;
        s.okIsEscape = ok != nullptr && box->escapeButton() == ok;
        s.modality = box->windowModality();
        s.transientParent = box->windowHandle()->transientParent();
        if (ok != nullptr) {
            const QRect button(ok->mapTo(box, QPoint(0, 0)), ok->size());
            s.okOffCentre = button.center().x() - box->rect().center().x();
            int above = 0; // the bottom of the icon and of the text
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible())
                    above = std::max(above, label->mapTo(box, QPoint(0, label->height())).y());
            s.okBelowIconAndText = above > 0 && button.top() >= above;
        }
        s.fixedSize = box->minimumSize() == box->maximumSize();
        if (QScreen* screen = box->screen())
            s.offCentre = box->frameGeometry().center() - screen->availableGeometry().center();
        seen.push_back(s);
        if (ok != nullptr)
            ok->click();
        else
            box->done(0); // never leave a test hanging on a box
    }

    QTimer timer_;
};

} // namespace testsupport
