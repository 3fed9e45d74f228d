#include "platform/widgets/Accessible.h"

#include "platform/widgets/Label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QWidget>

namespace platform {

namespace {

bool IsDecorative(const QObject* object) {
    return object->property("Decorative").toBool();
}

QList<QWidget*> PresentedChildren(const QWidget* parent) {
    QList<QWidget*> children;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w != nullptr && !w->isWindow() && !IsDecorative(w))
            children.append(w);
    }
    return children;
}

// A window or a frame: its children, less the decorative ones.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    int childCount() const override { return static_cast<int>(PresentedChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = PresentedChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr)
            return -1;
        return static_cast<int>(PresentedChildren(widget()).indexOf(child->object()));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            if (auto* box = qobject_cast<QGroupBox*>(widget()); box != nullptr)
                return box->title();
        }
        return QAccessibleWidget::text(t);
    }
};

// A caption: names its buddy; raising Click makes it a link that a press follows. It
// never takes the focus, so it stays out of the tab cycle.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        return Label()->Clickable() ? QAccessible::Link : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Label()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        s.readOnly = true;
        if (Label()->Clickable())
            s.linked = true;
        return s;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto relations = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && Label()->buddy() != nullptr) {
            if (QAccessibleInterface* buddy =
                    QAccessible::queryAccessibleInterface(Label()->buddy()))
                relations.append({buddy, QAccessible::Labelled});
        }
        return relations;
    }

    QStringList actionNames() const override {
        if (Label()->Clickable())
            return {pressAction()};
        return {};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && Label()->Clickable())
            Label()->Press();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TLabel* Label() const { return static_cast<TLabel*>(widget()); }
};

bool HasDecorativeChild(const QWidget* w) {
    for (const QObject* o : w->children())
        if (o->isWidgetType() && IsDecorative(o))
            return true;
    return false;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // The program's dialog-style main window; its name is its caption.
    if (className == QLatin1String("platform::TForm"))
        return new ContainerAccessible(w, QAccessible::Dialog);
    if (className == QLatin1String("platform::TLabel"))
        return new LabelAccessible(static_cast<TLabel*>(w));
    // Asked with the object's own class first, so only the most derived one is taken.
    if (className == QLatin1String(w->metaObject()->className()) && HasDecorativeChild(w))
        return new ContainerAccessible(
            w, qobject_cast<QGroupBox*>(w) != nullptr ? QAccessible::Grouping : QAccessible::Pane);
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace platform
