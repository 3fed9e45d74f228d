#include "platform/widgets/Application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace platform {

namespace {
std::string& TitleStore() {
    static std::string title;
    return title;
}
std::vector<std::string>& ArgumentStore() {
    static std::vector<std::string> arguments;
    return arguments;
}
QPointer<QWidget>& MainFormStore() {
    static QPointer<QWidget> form;
    return form;
}
} // namespace

void SetArguments(std::vector<std::string> arguments) {
    ArgumentStore() = std::move(arguments);
}

const std::vector<std::string>& Arguments() {
    return ArgumentStore();
}

void SetApplicationTitle(std::string_view title) {
    TitleStore() = std::string(title);
}

std::string ApplicationTitle() {
    return TitleStore().substr(0, 255);
}

QWidget* MainForm() {
    return MainFormStore().data();
}

void SetMainForm(QWidget* form) {
    MainFormStore() = form;
}

void Terminate() {
    // Queued, so the handler that asked for it finishes before the loops unwind.
    const auto quit = [] { QCoreApplication::exit(0); };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, quit, Qt::QueuedConnection);
}

} // namespace platform
